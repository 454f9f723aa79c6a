/*
 * Wipes key bytes with OPENSSL_cleanse wherever they leave an AesKey: on a move, on destruction,
 * and in the caller's buffer that takeFrom consumes.
 */
#include "AesKey.h"

#include "EncryptionError.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace pw {

// The array is copied, then the source is wiped, so a moved-from key holds zeros rather than a
// second live copy.
AesKey::AesKey(AesKey&& other) noexcept : m_bytes(other.m_bytes)
{
    OPENSSL_cleanse(other.m_bytes.data(), size);
}

AesKey& AesKey::operator=(AesKey&& other) noexcept
{
    // Self-move is skipped, because copying and then wiping would zero this key's own bytes.
    if (this != &other) {
        m_bytes = other.m_bytes;
        OPENSSL_cleanse(other.m_bytes.data(), size);
    }
    return *this;
}

AesKey::~AesKey()
{
    OPENSSL_cleanse(m_bytes.data(), size);
}

Result<AesKey> AesKey::takeFrom(QByteArray& bytes)
{
    const bool fits = bytes.size() == qsizetype(size);
    AesKey key;
    if (fits)
        std::copy_n(reinterpret_cast<const unsigned char*>(bytes.constData()), size, key.data());
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (!fits)
        return EncryptionError::invalidKeySize();
    return key;
}

QByteArray AesKey::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), size);
}

} // namespace pw
