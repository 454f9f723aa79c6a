#pragma once

#include "AesKey.h"
#include "model/Result.h"

#include <QByteArray>
#include <QByteArrayView>

namespace pw::sealedbox {

// AES-256-GCM combined form: 12-byte nonce, ciphertext as long as the plaintext, 16-byte tag;
// no additional authenticated data. The records sealed with the device key and the backup
// sealed with a password-derived key share it.
//
// Failures are EncryptionError values, one code a reason: boxTooShort (under 28 bytes),
// authenticationFailed (tag mismatch: another key or altered bytes), cipherFailed (the cipher
// or the random source refused), invalidBox (no combined form can be made). A key of the
// wrong length is refused earlier, by AesKey::takeFrom.
constexpr qsizetype nonceSize = 12;
constexpr qsizetype tagSize = 16;

// The in-place forms work inside the caller's buffer, since a backup payload can be hundreds of
// megabytes and a second copy of it is what they avoid.

// `buffer` holds nonceSize bytes of room followed by the plaintext. On success it holds the
// combined box (the tag is appended; reserve tagSize spare capacity to avoid a reallocation).
[[nodiscard]] VoidResult sealInPlace(const AesKey& key, QByteArray& buffer);

// `buffer` holds a combined box. On success it holds the plaintext alone. On a tag mismatch the
// unauthenticated plaintext is wiped; after any failure the content is of no use.
[[nodiscard]] VoidResult openInPlace(const AesKey& key, QByteArray& buffer);

// The same into a new buffer, leaving the input as it is.
[[nodiscard]] Result<QByteArray> seal(const AesKey& key, QByteArrayView plaintext);
[[nodiscard]] Result<QByteArray> open(const AesKey& key, QByteArrayView box);

} // namespace pw::sealedbox
