#include "ReminderLedgerLocation.h"

#include <QDir>

namespace pw {

QString defaultReminderLedgerPath()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // XDG base-directory rules: a relative path in the variable is ignored.
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(stateHome + QStringLiteral("/" POCKETWISP_APP_ID "/pending-reminders.sealed"));
}

} // namespace pw
