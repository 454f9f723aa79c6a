/*
 * Assembles the desktop reminder service from a session-bus notification presenter, a sealed
 * ledger file at the default state path encrypted with the given service, and the
 * application-bundle check.
 */
#include "DesktopReminders.h"

#include "FreedesktopNotifications.h"
#include "ReminderLedgerLocation.h"
#include "services/bundle/AppBundleEnvironment.h"
#include "services/reminders/SealedReminderLedgerFile.h"

namespace pw {

std::unique_ptr<ReminderService> makeDesktopReminderService(EncryptionService encryption, QObject* parent)
{
    return std::make_unique<ReminderService>(
        std::make_shared<FreedesktopNotifications>(),
        std::make_shared<SealedReminderLedgerFile>(defaultReminderLedgerPath(), std::move(encryption)),
        AppBundleEnvironment::isApplicationBundle(), parent);
}

} // namespace pw
