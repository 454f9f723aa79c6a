#pragma once

#include "services/reminders/ReminderService.h"
#include "storage/EncryptionService.h"

#include <memory>

namespace pw {

// The reminder service as the program runs it: the session bus's notification server, the
// sealed ledger at its default place, and the installed-layout check. Call start() once the
// event loop runs.
std::unique_ptr<ReminderService> makeDesktopReminderService(EncryptionService encryption, QObject* parent = nullptr);

} // namespace pw
