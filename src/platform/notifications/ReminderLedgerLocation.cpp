#include "ReminderLedgerLocation.h"

#include <QDir>

namespace pw {

QString defaultReminderLedgerPath()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory specification says to ignore relative paths.
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(stateHome + QStringLiteral("/" POCKETWISP_APP_ID "/pending-reminders.sealed"));
}

} // namespace pw
