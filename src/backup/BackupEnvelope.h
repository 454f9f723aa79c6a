#pragma once

#include "model/Result.h"

#include <QByteArray>

#include <cstdint>

namespace pw {

// The readable outer layer of a backup file around the sealed payload.
struct BackupEnvelope {
    std::int64_t version = 1;
    QByteArray salt;
    std::int64_t iterations = 0;
    QByteArray ciphertext;
};

// The file's JSON text: one compact object with "version", "salt", "iterations" and
// "ciphertext". Takes the envelope by value so the sealed bytes go away with it.
[[nodiscard]] QByteArray encodeBackupEnvelope(BackupEnvelope envelope);

// Reads the four members (all required; others are ignored). Failures are JSON decoding
// errors: not JSON, a member missing or of the wrong type, bad Base64.
[[nodiscard]] Result<BackupEnvelope> decodeBackupEnvelope(const QByteArray& file);

} // namespace pw
