#include "SealedBox.h"

#include "EncryptionError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>

namespace pw::sealedbox {

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// EVP updates take an int length; larger inputs go through in pieces.
constexpr qsizetype maxChunk = qsizetype(1) << 30;

using Tag = std::array<unsigned char, tagSize>;

auto* bytes(char* p) { return reinterpret_cast<unsigned char*>(p); }
auto* bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// Runs `size` bytes from `input` through EVP_{Encrypt,Decrypt}Update to `output`, which may be
// the same place.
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

// Draws a fresh nonce into `nonce`, seals `size` bytes from `input` to `output` and gives the tag.
VoidResult sealRaw(const AesKey& key, unsigned char* nonce, const unsigned char* input, unsigned char* output,
                   qsizetype size, Tag& tag)
{
    if (RAND_bytes(nonce, static_cast<int>(nonceSize)) != 1)
        return EncryptionError::cipherFailed();
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1)
        return EncryptionError::cipherFailed();
    // 12 bytes is GCM's default IV length; anything else would have no combined form.
    if (EVP_CIPHER_CTX_get_iv_length(ctx.get()) != nonceSize)
        return EncryptionError::invalidBox();
    if (EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1
        || !transform(ctx.get(), EVP_EncryptUpdate, input, output, size))
        return EncryptionError::cipherFailed();
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), output + size, &finalLength) != 1 || finalLength != 0
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagSize), tag.data()) != 1)
        return EncryptionError::cipherFailed();
    return {};
}

// Opens `size` bytes from `input` to `output` under `nonce` and checks `tag`. Whatever was
// written before a failure is wiped: unauthenticated plaintext must not be mistaken for data,
// nor linger in memory.
VoidResult openRaw(const AesKey& key, const unsigned char* nonce, const unsigned char* input, unsigned char* output,
                   qsizetype size, Tag tag)
{
    CipherContext ctx(EVP_CIPHER_CTX_new());
    const bool ready = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1
        && transform(ctx.get(), EVP_DecryptUpdate, input, output, size)
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagSize), tag.data()) == 1;
    int finalLength = 0;
    if (ready && EVP_DecryptFinal_ex(ctx.get(), output + size, &finalLength) == 1)
        return {};
    if (size > 0)
        OPENSSL_cleanse(output, static_cast<std::size_t>(size));
    return ready ? EncryptionError::authenticationFailed() : EncryptionError::cipherFailed();
}

Tag tagAt(const char* p)
{
    Tag tag{};
    std::copy_n(bytes(p), tagSize, tag.begin());
    return tag;
}

} // namespace

VoidResult sealInPlace(const AesKey& key, QByteArray& buffer)
{
    if (buffer.size() < nonceSize)
        return EncryptionError::invalidBox();
    const qsizetype n = buffer.size() - nonceSize;
    unsigned char* nonce = bytes(buffer.data());
    Tag tag{};
    if (auto sealed = sealRaw(key, nonce, nonce + nonceSize, nonce + nonceSize, n, tag); !sealed)
        return sealed;
    buffer.append(reinterpret_cast<const char*>(tag.data()), tagSize);
    return {};
}

VoidResult openInPlace(const AesKey& key, QByteArray& buffer)
{
    if (buffer.size() < nonceSize + tagSize)
        return EncryptionError::boxTooShort();
    const qsizetype n = buffer.size() - nonceSize - tagSize;
    unsigned char* nonce = bytes(buffer.data());
    if (auto opened = openRaw(key, nonce, nonce + nonceSize, nonce + nonceSize, n, tagAt(buffer.constData() + nonceSize + n));
        !opened)
        return opened;
    buffer.truncate(nonceSize + n);
    buffer.remove(0, nonceSize);   // Qt moves the start of its data; the plaintext is not copied
    return {};
}

Result<QByteArray> seal(const AesKey& key, QByteArrayView plaintext)
{
    const qsizetype n = plaintext.size();
    QByteArray box(nonceSize + n + tagSize, Qt::Uninitialized);
    unsigned char* nonce = bytes(box.data());
    Tag tag{};
    if (auto sealed = sealRaw(key, nonce, bytes(plaintext.data()), nonce + nonceSize, n, tag); !sealed)
        return sealed.error();
    std::copy_n(tag.begin(), tagSize, nonce + nonceSize + n);
    return box;
}

Result<QByteArray> open(const AesKey& key, QByteArrayView box)
{
    if (box.size() < nonceSize + tagSize)
        return EncryptionError::boxTooShort();
    const qsizetype n = box.size() - nonceSize - tagSize;
    const unsigned char* nonce = bytes(box.data());
    QByteArray plaintext(n, Qt::Uninitialized);
    if (auto opened = openRaw(key, nonce, nonce + nonceSize, bytes(plaintext.data()), n, tagAt(box.data() + nonceSize + n));
        !opened)
        return opened.error();
    return plaintext;
}

} // namespace pw::sealedbox
