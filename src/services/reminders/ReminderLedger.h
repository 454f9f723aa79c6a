#pragma once

#include "model/Instant.h"
#include "model/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

namespace pw {

// A reminder waiting for its time. `threadID` is kept as text and only parsed when the
// user answers the notification, so a damaged entry can open nothing.
struct PendingReminder {
    QString identifier;
    QString threadID;
    QString body;
    Instant fireAt;
    friend bool operator==(const PendingReminder&, const PendingReminder&) = default;
};

// A reminder on screen: the notification service's identifier for it, and which service
// instance gave that identifier.
struct ShownReminder {
    quint32 notificationID = 0;
    QString identifier;
    QString threadID;
    QString server;
    friend bool operator==(const ShownReminder&, const ShownReminder&) = default;
};

struct ReminderLedger {
    QList<PendingReminder> pending;
    QList<ShownReminder> shown;

    [[nodiscard]] bool isEmpty() const { return pending.isEmpty() && shown.isEmpty(); }
    friend bool operator==(const ReminderLedger&, const ReminderLedger&) = default;
};

QByteArray encodeLedger(const ReminderLedger& ledger);
// Entries without their required members are dropped; a text that is not a ledger fails.
Result<ReminderLedger> decodeLedger(const QByteArray& json);

// Where the ledger lives between runs.
class ReminderLedgerStoring {
public:
    virtual ~ReminderLedgerStoring() = default;
    // An absent ledger loads as an empty one.
    virtual QCoro::Task<Result<ReminderLedger>> load() = 0;
    // Saving an empty ledger removes it.
    virtual QCoro::Task<VoidResult> save(ReminderLedger ledger) = 0;
};

} // namespace pw
