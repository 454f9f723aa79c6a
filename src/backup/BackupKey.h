#pragma once

#include "model/Result.h"
#include "storage/AesKey.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace pw {

// The backup is sealed in the same box as the records, only under a password-derived key.
using BackupKey = AesKey;

// PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes as given (no trimming, no normalisation),
// one 32-byte block. Fewer than one iteration is not a valid archive.
[[nodiscard]] Result<BackupKey> deriveBackupKey(const QString& password, const QByteArray& salt,
                                                std::int64_t iterations);

} // namespace pw
