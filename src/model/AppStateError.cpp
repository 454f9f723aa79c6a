/*
 * Builds the user-facing AppState errors. Each public function pairs one AppStateErrorCode with
 * its message through make, so callers compare the code and only show the text.
 */
#include "AppStateError.h"

#include <QFileInfo>

namespace pw::AppStateError {

namespace {

Error make(AppStateErrorCode code, QString message)
{
    return Error{ErrorDomain::AppState, static_cast<int>(code), std::move(message)};
}

} // namespace

Error noteRequired()
{
    return make(AppStateErrorCode::noteRequired, QStringLiteral("Write a short note before saving this thread."));
}

Error backupUnavailable()
{
    return make(AppStateErrorCode::backupUnavailable, QStringLiteral("Encrypted backups are not available."));
}

Error backupUnreadable(const QString& path, const QString& reason)
{
    // Only the file name from QFileInfo goes into the message, so no directory part of the path is
    // shown. The reason follows the colon exactly as it was passed in.
    return make(AppStateErrorCode::backupUnreadable,
                QStringLiteral("The file “%1” could not be read: %2.").arg(QFileInfo(path).fileName(), reason));
}

Error backupUnwritable(const QString& path, const QString& reason)
{
    return make(AppStateErrorCode::backupUnwritable,
                QStringLiteral("The file “%1” could not be saved: %2.").arg(QFileInfo(path).fileName(), reason));
}

} // namespace pw::AppStateError
