#include "ReminderChoice.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace pw {

QString rawValue(ReminderChoice choice)
{
    switch (choice) {
    case ReminderChoice::none: return QStringLiteral("none");
    case ReminderChoice::thirtyMinutes: return QStringLiteral("thirtyMinutes");
    case ReminderChoice::oneHour: return QStringLiteral("oneHour");
    case ReminderChoice::laterToday: return QStringLiteral("laterToday");
    case ReminderChoice::tomorrow: return QStringLiteral("tomorrow");
    case ReminderChoice::custom: return QStringLiteral("custom");
    }
    return {};
}

QString title(ReminderChoice choice)
{
    switch (choice) {
    case ReminderChoice::none: return QStringLiteral("No reminder");
    case ReminderChoice::thirtyMinutes: return QStringLiteral("In 30 minutes");
    case ReminderChoice::oneHour: return QStringLiteral("In 1 hour");
    case ReminderChoice::laterToday: return QStringLiteral("Later today");
    case ReminderChoice::tomorrow: return QStringLiteral("Tomorrow morning");
    case ReminderChoice::custom: return QStringLiteral("Custom\u2026");
    }
    return {};
}

std::optional<ReminderChoice> reminderChoiceFromRawValue(const QString& raw)
{
    for (const ReminderChoice choice : allReminderChoices) {
        if (rawValue(choice) == raw)
            return choice;
    }
    return std::nullopt;
}

LocalClock LocalClock::system()
{
    return LocalClock{Instant::now(), QTimeZone::systemTimeZone()};
}

std::optional<Instant> resolveWallClock(QDate day, QTime time, const QTimeZone& zone)
{
    if (!zone.isValid() || !day.isValid() || !time.isValid())
        return std::nullopt;

    // Work in whole seconds: the wall time read as if it were UTC, then shifted by each
    // offset the zone uses around that day. An offset is right when the zone agrees with it
    // at the instant it gives.
    const qint64 naive = QDateTime(day, time, QTimeZone::utc()).toSecsSinceEpoch();
    const auto offsetAt = [&zone](qint64 secs) {
        return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()));
    };
    constexpr qint64 aDay = 86400;
    std::vector<int> offsets{offsetAt(naive - aDay), offsetAt(naive + aDay)};
    for (const int o : std::vector<int>(offsets))
        offsets.push_back(offsetAt(naive - o));

    std::optional<qint64> earliest;
    for (const int o : offsets) {
        const qint64 candidate = naive - o;
        if (offsetAt(candidate) == o && (!earliest || candidate < *earliest))
            earliest = candidate;
    }
    if (earliest)
        return Instant::fromUnixSeconds(static_cast<double>(*earliest));

    // In a gap: wall clocks jump from before `time` to after it at the transition, which lies
    // after (naive - largest offset). That transition is the next existing moment.
    const int largest = *std::max_element(offsets.begin(), offsets.end());
    const QTimeZone::OffsetData next =
        zone.nextTransition(QDateTime::fromSecsSinceEpoch(naive - largest, QTimeZone::utc()));
    if (!next.atUtc.isValid())
        return std::nullopt;
    return Instant::fromUnixSeconds(static_cast<double>(next.atUtc.toSecsSinceEpoch()));
}

std::optional<Instant> date(ReminderChoice choice, Instant custom, const LocalClock& clock)
{
    switch (choice) {
    case ReminderChoice::none:
        return std::nullopt;
    case ReminderChoice::thirtyMinutes:
        return clock.now.addingSeconds(1800);
    case ReminderChoice::oneHour:
        return clock.now.addingSeconds(3600);
    case ReminderChoice::laterToday: {
        if (!clock.timeZone.isValid())
            return std::nullopt;
        const QDate today = clock.now.toDateTime().toTimeZone(clock.timeZone).date();
        const auto fivePm = resolveWallClock(today, QTime(17, 0), clock.timeZone);
        if (!fivePm)
            return std::nullopt;
        return *fivePm > clock.now ? *fivePm : clock.now.addingSeconds(7200);
    }
    case ReminderChoice::tomorrow: {
        if (!clock.timeZone.isValid())
            return std::nullopt;
        // One calendar day on the local date, not 24 hours: a daylight-saving change between
        // now and tomorrow morning must not move the reminder off 09:00.
        const QDate tomorrow = clock.now.toDateTime().toTimeZone(clock.timeZone).date().addDays(1);
        return resolveWallClock(tomorrow, QTime(9, 0), clock.timeZone);
    }
    case ReminderChoice::custom:
        return custom;
    }
    return std::nullopt;
}

} // namespace pw
