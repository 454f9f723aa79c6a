/*
 * Converts a reminder ledger to and from a compact JSON object that holds a "pending" array and a
 * "shown" array. Encoding writes every field, with fireAt as reference seconds. Decoding fails
 * only when the text is not a JSON object. Inside it, any entry that lacks a required member or
 * has an unusable notification id is skipped, so one damaged entry does not lose the others.
 * Optional text members that are missing come back as empty text.
 */
#include "ReminderLedger.h"

#include "ReminderError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace pw {

namespace {

QJsonObject toJson(const PendingReminder& r)
{
    return QJsonObject{
        {QStringLiteral("identifier"), r.identifier},
        {QStringLiteral("threadID"), r.threadID},
        {QStringLiteral("body"), r.body},
        {QStringLiteral("fireAt"), r.fireAt.referenceSeconds()},
    };
}

QJsonObject toJson(const ShownReminder& r)
{
    return QJsonObject{
        {QStringLiteral("notificationID"), static_cast<qint64>(r.notificationID)},
        {QStringLiteral("identifier"), r.identifier},
        {QStringLiteral("threadID"), r.threadID},
        {QStringLiteral("server"), r.server},
    };
}

std::optional<PendingReminder> pendingFromJson(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue identifier = o.value(QStringLiteral("identifier"));
    const QJsonValue body = o.value(QStringLiteral("body"));
    const QJsonValue fireAt = o.value(QStringLiteral("fireAt"));
    // threadID is not required: toString on a missing member gives empty text, which later parses
    // to a null id and opens nothing.
    if (!identifier.isString() || !body.isString() || !fireAt.isDouble())
        return std::nullopt;
    return PendingReminder{identifier.toString(), o.value(QStringLiteral("threadID")).toString(),
                           body.toString(), Instant::fromReferenceSeconds(fireAt.toDouble())};
}

std::optional<ShownReminder> shownFromJson(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QStringLiteral("notificationID"));
    const QJsonValue identifier = o.value(QStringLiteral("identifier"));
    // JSON keeps every number as a double, so the id must be checked before it is used as a
    // quint32.
    if (!id.isDouble() || !identifier.isString())
        return std::nullopt;
    const double n = id.toDouble();
    // The range tests run before the cast, so only in-range values are cast. For example, 0 is
    // rejected, 4294967296 is above the maximum, and 3.5 fails the round trip.
    if (n < 1 || n > std::numeric_limits<quint32>::max() || n != static_cast<double>(static_cast<quint32>(n)))
        return std::nullopt;
    return ShownReminder{static_cast<quint32>(n), identifier.toString(),
                         o.value(QStringLiteral("threadID")).toString(),
                         o.value(QStringLiteral("server")).toString()};
}

} // namespace

QByteArray encodeLedger(const ReminderLedger& ledger)
{
    QJsonArray pending;
    for (const PendingReminder& r : ledger.pending)
        pending.append(toJson(r));
    QJsonArray shown;
    for (const ShownReminder& r : ledger.shown)
        shown.append(toJson(r));
    return QJsonDocument(QJsonObject{{QStringLiteral("pending"), pending}, {QStringLiteral("shown"), shown}})
        .toJson(QJsonDocument::Compact);
}

Result<ReminderLedger> decodeLedger(const QByteArray& json)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Qt's own parse message becomes the detail of notificationsUnreadable.
    if (parseError.error != QJsonParseError::NoError)
        return ReminderError::notificationsUnreadable(parseError.errorString());
    // Valid JSON that is an array or a scalar is still not a ledger.
    if (!doc.isObject())
        return ReminderError::notificationsUnreadable(QStringLiteral("not an object"));

    ReminderLedger ledger;
    // A missing or non-array "pending" member turns into an empty array, so that side simply stays
    // empty.
    for (const QJsonValue& v : doc.object().value(QStringLiteral("pending")).toArray()) {
        if (auto r = pendingFromJson(v))
            ledger.pending.append(std::move(*r));
    }
    for (const QJsonValue& v : doc.object().value(QStringLiteral("shown")).toArray()) {
        if (auto r = shownFromJson(v))
            ledger.shown.append(std::move(*r));
    }
    // Entries are kept in file order, and duplicate identifiers are not merged here.
    return ledger;
}

} // namespace pw
