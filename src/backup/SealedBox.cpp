/*
 * Seals and opens AES-256-GCM boxes inside the caller's QByteArray. sealInPlace fills the leading
 * room with a random nonce, encrypts the bytes after it where they lie and appends the tag.
 * openInPlace takes the tag off the end, decrypts the bytes between nonce and tag, checks the tag
 * and trims the buffer to the plaintext. Both feed the cipher through runInPlace, and seal and
 * open wrap them around a new buffer.
 */
#include "SealedBox.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace pw::sealedbox {

namespace {

// Frees the context on every return path, early failures included.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// EVP updates take an int length; larger payloads go through in slices.
constexpr qsizetype sliceSize = qsizetype(1) << 30;

auto bytes(char* p) { return reinterpret_cast<unsigned char*>(p); }

bool runInPlace(EVP_CIPHER_CTX* ctx, char* data, qsizetype length, bool encrypting)
{
    for (qsizetype done = 0; done < length;) {
        // GCM writes exactly as many bytes as it reads, so any other count is a failure. A 2.5 GiB
        // payload goes through as slices of 1 GiB, 1 GiB and 0.5 GiB.
        const int slice = static_cast<int>(std::min(sliceSize, length - done));
        int written = 0;
        const int ok = encrypting
            ? EVP_EncryptUpdate(ctx, bytes(data + done), &written, bytes(data + done), slice)
            : EVP_DecryptUpdate(ctx, bytes(data + done), &written, bytes(data + done), slice);
        if (ok != 1 || written != slice)
            return false;
        done += slice;
    }
    return true;
}

} // namespace

bool sealInPlace(const BackupKey& key, QByteArray& buffer)
{
    // Only the nonce room is required: 12 bytes with no plaintext seal to a 28-byte box.
    if (buffer.size() < nonceSize)
        return false;
    char* base = buffer.data();
    if (RAND_bytes(bytes(base), static_cast<int>(nonceSize)) != 1)
        return false;

    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes(base)) != 1)
        return false;
    if (!runInPlace(ctx.get(), base + nonceSize, buffer.size() - nonceSize, true))
        return false;
    int finalLength = 0;
    unsigned char tag[tagSize];
    // GCM emits nothing at finalisation, so a non-zero length is refused; the tag is read only
    // after it.
    if (EVP_EncryptFinal_ex(ctx.get(), tag, &finalLength) != 1 || finalLength != 0
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(tagSize), tag) != 1)
        return false;
    buffer.append(reinterpret_cast<const char*>(tag), tagSize);
    return true;
}

bool openInPlace(const BackupKey& key, QByteArray& buffer)
{
    // Fewer than 28 bytes cannot hold both nonce and tag.
    if (buffer.size() < nonceSize + tagSize)
        return false;
    char* base = buffer.data();
    const qsizetype textLength = buffer.size() - nonceSize - tagSize;
    unsigned char tag[tagSize];
    std::copy_n(base + nonceSize + textLength, tagSize, reinterpret_cast<char*>(tag));

    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes(base)) != 1)
        return false;
    if (!runInPlace(ctx.get(), base + nonceSize, textLength, false))
        return false;
    int finalLength = 0;
    // The tag is set before DecryptFinal, which is where it is checked; on a mismatch the buffer
    // already holds the decrypted bytes.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(tagSize), tag) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(base), &finalLength) != 1)
        return false;
    // The tag is dropped first, then the nonce: 12 + 100 + 16 = 128 bytes become 112, then the 100
    // plaintext bytes at the front.
    buffer.truncate(nonceSize + textLength);
    buffer.remove(0, nonceSize);
    return true;
}

std::optional<QByteArray> seal(const BackupKey& key, QByteArrayView plaintext)
{
    QByteArray buffer;
    // The reserve lets sealInPlace append the tag without reallocating; the zero bytes are the
    // nonce room.
    buffer.reserve(nonceSize + plaintext.size() + tagSize);
    buffer.append(nonceSize, '\0');
    buffer.append(plaintext);
    if (!sealInPlace(key, buffer))
        return std::nullopt;
    return buffer;
}

std::optional<QByteArray> open(const BackupKey& key, QByteArrayView box)
{
    // Copied, because openInPlace rewrites and shortens its buffer.
    QByteArray buffer(box.data(), box.size());
    if (!openInPlace(key, buffer))
        return std::nullopt;
    return buffer;
}

} // namespace pw::sealedbox
