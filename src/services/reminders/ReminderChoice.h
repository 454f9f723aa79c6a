#pragma once

#include "model/Instant.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <array>
#include <optional>

namespace pw {

// The reminder picker's values, in picker order.
enum class ReminderChoice { none, thirtyMinutes, oneHour, laterToday, tomorrow, custom };

inline constexpr std::array<ReminderChoice, 6> allReminderChoices{
    ReminderChoice::none,     ReminderChoice::thirtyMinutes, ReminderChoice::oneHour,
    ReminderChoice::laterToday, ReminderChoice::tomorrow,    ReminderChoice::custom,
};

QString rawValue(ReminderChoice choice);
QString title(ReminderChoice choice);
// Exact text match with a raw value; anything else is no choice.
std::optional<ReminderChoice> reminderChoiceFromRawValue(const QString& raw);

// "Now" and the time zone the wall-clock choices are read in. Tests pass a fixed pair.
struct LocalClock {
    Instant now;
    QTimeZone timeZone;

    static LocalClock system();
};

// The instant a choice stands for, or nothing (no reminder, or a wall-clock time that
// cannot be formed in the time zone). `custom` is returned unchanged, even when past.
std::optional<Instant> date(ReminderChoice choice, Instant custom, const LocalClock& clock = LocalClock::system());

// The instant at which `time` on `day` is shown on clocks in `zone`. In a daylight-saving
// gap it is the first existing moment after the gap; a time that occurs twice gives the
// earlier occurrence. Nothing when the zone is unusable.
std::optional<Instant> resolveWallClock(QDate day, QTime time, const QTimeZone& zone);

} // namespace pw
