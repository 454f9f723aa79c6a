#pragma once

#include "Result.h"

#include <QString>

namespace pw {

enum class AppStateErrorCode {
    noteRequired = 1,
    backupUnavailable,
    backupUnreadable,
    backupUnwritable,
};

namespace AppStateError {

Error noteRequired();
// The store was built without a backup sealing service.
Error backupUnavailable();
Error backupUnreadable(const QString& path, const QString& reason);
Error backupUnwritable(const QString& path, const QString& reason);

} // namespace AppStateError

} // namespace pw
