#pragma once

#include "BackupContent.h"
#include "Result.h"

#include <QByteArray>
#include <QString>

namespace pw {

// Turns backup content into the bytes of a password-protected backup file and back.
// Costly (a password key derivation) and stateless: callers run it off the main thread.
class BackupSealing {
public:
    virtual ~BackupSealing() = default;
    [[nodiscard]] virtual Result<QByteArray> encrypt(const BackupContent& content, const QString& password) const = 0;
    [[nodiscard]] virtual Result<BackupContent> decrypt(const QByteArray& file, const QString& password) const = 0;
};

} // namespace pw
