#pragma once

#include "BackupKey.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace pw::sealedbox {

// AES-256-GCM combined form: 12-byte nonce, ciphertext as long as the plaintext, 16-byte tag;
// no additional authenticated data. Both directions work inside the caller's buffer, since a
// backup payload can be hundreds of megabytes and a second copy of it is what we avoid.
constexpr qsizetype nonceSize = 12;
constexpr qsizetype tagSize = 16;

// `buffer` holds nonceSize bytes of room followed by the plaintext. On success it holds the
// combined box (the tag is appended; reserve tagSize spare capacity to avoid a reallocation).
[[nodiscard]] bool sealInPlace(const BackupKey& key, QByteArray& buffer);

// `buffer` holds a combined box. On success it holds the plaintext alone; on failure (too short,
// tag mismatch) its content is unspecified.
[[nodiscard]] bool openInPlace(const BackupKey& key, QByteArray& buffer);

// Convenience copies of the above.
[[nodiscard]] std::optional<QByteArray> seal(const BackupKey& key, QByteArrayView plaintext);
[[nodiscard]] std::optional<QByteArray> open(const BackupKey& key, QByteArrayView box);

} // namespace pw::sealedbox
