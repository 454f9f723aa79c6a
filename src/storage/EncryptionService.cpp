#include "EncryptionService.h"

#include "EncryptionError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace pw {

namespace {

constexpr qsizetype nonceSize = 12;
constexpr qsizetype tagSize = 16;
constexpr qsizetype keySize = 32;
// EVP takes int lengths; larger inputs go through in pieces.
constexpr qsizetype maxChunk = 1 << 30;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The key for one operation, wiped when the operation ends however it ends. The provider's
// copy is wiped as soon as it has been taken over.
class KeyBuffer {
public:
    explicit KeyBuffer(QByteArray& key)
    {
        if (key.size() == keySize) {
            std::copy_n(reinterpret_cast<const unsigned char*>(key.constData()), keySize, m_bytes.begin());
            m_valid = true;
        }
        if (!key.isEmpty())
            OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));
    }
    ~KeyBuffer() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }
    KeyBuffer(const KeyBuffer&) = delete;
    KeyBuffer& operator=(const KeyBuffer&) = delete;

    [[nodiscard]] bool valid() const { return m_valid; }
    [[nodiscard]] const unsigned char* data() const { return m_bytes.data(); }

private:
    std::array<unsigned char, keySize> m_bytes{};
    bool m_valid = false;
};

const unsigned char* bytes(const QByteArray& a) { return reinterpret_cast<const unsigned char*>(a.constData()); }
unsigned char* bytes(QByteArray& a) { return reinterpret_cast<unsigned char*>(a.data()); }

// Runs `input` through EVP_{Encrypt,Decrypt}Update into `output`, which has the same size.
template <typename Update>
bool transform(EVP_CIPHER_CTX* ctx, Update update, const unsigned char* input, unsigned char* output, qsizetype size)
{
    for (qsizetype done = 0; done < size;) {
        const int chunk = static_cast<int>(std::min(size - done, maxChunk));
        int written = 0;
        if (update(ctx, output + done, &written, input + done, chunk) != 1 || written != chunk)
            return false;
        done += chunk;
    }
    return true;
}

} // namespace

Result<QByteArray> EncryptionService::encrypt(const QByteArray& plaintext) const
{
    auto fetched = m_provider->loadOrCreateKey();
    if (!fetched)
        return fetched.error();
    const KeyBuffer key(fetched.value());
    if (!key.valid())
        return EncryptionError::invalidKeySize();

    const qsizetype n = plaintext.size();
    QByteArray box(nonceSize + n + tagSize, Qt::Uninitialized);
    unsigned char* nonce = bytes(box);
    unsigned char* ciphertext = nonce + nonceSize;
    unsigned char* tag = ciphertext + n;
    if (RAND_bytes(nonce, static_cast<int>(nonceSize)) != 1)
        return EncryptionError::cipherFailed();

    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1)
        return EncryptionError::cipherFailed();
    // 12 bytes is GCM's default IV length; anything else would have no combined form.
    if (EVP_CIPHER_CTX_get_iv_length(ctx.get()) != nonceSize)
        return EncryptionError::invalidBox();
    if (EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1)
        return EncryptionError::cipherFailed();
    if (!transform(ctx.get(), EVP_EncryptUpdate, bytes(plaintext), ciphertext, n))
        return EncryptionError::cipherFailed();
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), ciphertext + n, &finalLength) != 1 || finalLength != 0)
        return EncryptionError::cipherFailed();
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagSize), tag) != 1)
        return EncryptionError::cipherFailed();
    return box;
}

Result<QByteArray> EncryptionService::decrypt(const QByteArray& box) const
{
    auto fetched = m_provider->loadOrCreateKey();
    if (!fetched)
        return fetched.error();
    const KeyBuffer key(fetched.value());
    if (!key.valid())
        return EncryptionError::invalidKeySize();

    if (box.size() < nonceSize + tagSize)
        return EncryptionError::boxTooShort();
    const qsizetype n = box.size() - nonceSize - tagSize;
    const unsigned char* nonce = bytes(box);
    const unsigned char* ciphertext = nonce + nonceSize;
    // EVP_CTRL_GCM_SET_TAG takes a non-const pointer; hand it a copy.
    std::array<unsigned char, tagSize> tag{};
    std::copy_n(ciphertext + n, tagSize, tag.begin());

    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1)
        return EncryptionError::cipherFailed();

    QByteArray plaintext(n, Qt::Uninitialized);
    if (!transform(ctx.get(), EVP_DecryptUpdate, ciphertext, bytes(plaintext), n))
        return EncryptionError::cipherFailed();
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagSize), tag.data()) != 1)
        return EncryptionError::cipherFailed();
    int finalLength = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), bytes(plaintext) + n, &finalLength) != 1) {
        // Unauthenticated plaintext must not linger in memory.
        if (n > 0)
            OPENSSL_cleanse(plaintext.data(), static_cast<size_t>(n));
        return EncryptionError::authenticationFailed();
    }
    return plaintext;
}

} // namespace pw
