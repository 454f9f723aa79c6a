#pragma once

#include <QString>

namespace pw {

// $XDG_STATE_HOME (default ~/.local/state) / <application ID> / pending-reminders.sealed:
// per user and per build variant, and outside the data folder that holds the threads.
QString defaultReminderLedgerPath();

} // namespace pw
