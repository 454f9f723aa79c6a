#include "BackupKey.h"

#include "BackupError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <limits>

namespace pw {

BackupKey::BackupKey(BackupKey&& other) noexcept : m_bytes(other.m_bytes)
{
    OPENSSL_cleanse(other.m_bytes.data(), size);
}

BackupKey& BackupKey::operator=(BackupKey&& other) noexcept
{
    if (this != &other) {
        m_bytes = other.m_bytes;
        OPENSSL_cleanse(other.m_bytes.data(), size);
    }
    return *this;
}

BackupKey::~BackupKey()
{
    OPENSSL_cleanse(m_bytes.data(), size);
}

QByteArray BackupKey::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), size);
}

Result<BackupKey> deriveBackupKey(const QString& password, const QByteArray& salt, std::int64_t iterations)
{
    // OpenSSL counts in int; no archive this program accepts comes near that.
    if (iterations < 1 || iterations > std::numeric_limits<int>::max()
        || salt.size() > std::numeric_limits<int>::max())
        return BackupError::invalidArchive();

    QByteArray secret = password.toUtf8();
    BackupKey key;
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                                     static_cast<int>(BackupKey::size), key.data());
    OPENSSL_cleanse(secret.data(), static_cast<std::size_t>(secret.size()));
    if (ok != 1)
        return BackupError::invalidArchive();
    return key;
}

} // namespace pw
