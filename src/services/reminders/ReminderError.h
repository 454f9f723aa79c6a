/*
 * Defines the error codes of the reminder domain, with one factory per code that pairs it with the
 * text the user sees. Factories that take a detail put it into their message with arg. Callers
 * tell errors apart by domain and code; ReminderService, for one, treats LedgerFileFailed as
 * transient and will not overwrite the saved file after it. The codes must therefore stay
 * distinct.
 */
#pragma once

#include "model/Result.h"

namespace pw::ReminderError {

// An unscoped enum, so each code converts straight to the int that Error holds.
enum Code {
    RequiresApplicationBundle = 1,
    NoNotificationServer = 2,
    NotificationRejected = 3,
    NotificationsUnreadable = 4,
    LedgerFileFailed = 5,
};

// ReminderService::schedule returns this before anything else when it is not running from the
// installed application.
inline Error requiresApplicationBundle()
{
    return {ErrorDomain::Reminder, RequiresApplicationBundle,
            QStringLiteral("Local reminders need the installed application. Install the project "
                           "(cmake --install) and run PREFIX/bin/pocketwisp.")};
}

inline Error noNotificationServer()
{
    return {ErrorDomain::Reminder, NoNotificationServer,
            QStringLiteral("No notification service is running on this desktop, so reminders cannot be shown.")};
}

// The notification service answered the request with an error of its own.
inline Error notificationRejected(const QString& detail)
{
    return {ErrorDomain::Reminder, NotificationRejected,
            QStringLiteral("The notification service did not accept the reminder: %1").arg(detail)};
}

// decodeLedger gives this for text that is not valid JSON or is not a JSON object.
inline Error notificationsUnreadable(const QString& detail)
{
    return {ErrorDomain::Reminder, NotificationsUnreadable,
            QStringLiteral("The saved reminders could not be read: %1").arg(detail)};
}

// The file that keeps reminders between runs could not be read or written.
inline Error ledgerFileFailed(const QString& detail)
{
    // ReminderService also uses this code when it was destroyed during an operation.
    return {ErrorDomain::Reminder, LedgerFileFailed,
            QStringLiteral("The saved reminders could not be stored: %1").arg(detail)};
}

} // namespace pw::ReminderError
