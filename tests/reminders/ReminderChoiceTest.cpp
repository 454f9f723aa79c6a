/*
 * Checks the reminder-choice helpers in two ways. One test covers the fixed table of raw values
 * and picker titles. Two parameterized suites check the instants those choices produce. `date`
 * turns a choice plus a `LocalClock` (a UTC now and a time zone) into an optional instant.
 * `resolveWallClock` turns a local day and time into a UTC instant, including on days when the
 * clocks jump or repeat. The date cases are written in UTC, and the expected local-time rules are
 * traced at the instantiation below.
 */
#include "services/reminders/ReminderChoice.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace pw {
namespace {

// Parses an ISO text into an `Instant`. It uses `EXPECT_TRUE`, not `ASSERT_TRUE`, because gtest's
// fatal assertions only compile in functions returning void. A bad literal is therefore reported,
// and the test goes on with an invalid instant.
Instant utc(const char* isoText)
{
    const QDateTime dt = QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODate);
    EXPECT_TRUE(dt.isValid()) << isoText;
    return Instant::fromDateTime(dt);
}

// Renders an optional instant for failure messages, with "nothing" for an empty optional, so a
// mismatch shows both sides readably.
QString describe(std::optional<Instant> instant)
{
    return instant ? instant->toDateTime().toString(Qt::ISODate) : QStringLiteral("nothing");
}

// The index of each raw value and title must match its place in `allReminderChoices`, and each raw
// value must map back to that same choice.
TEST(ReminderChoiceText, RawValuesAndTitlesInPickerOrder)
{
    const QStringList raw{"none", "thirtyMinutes", "oneHour", "laterToday", "tomorrow", "custom"};
    const QStringList titles{"No reminder", "In 30 minutes", "In 1 hour", "Later today", "Tomorrow morning",
                             QStringLiteral("Custom\u2026")};
    ASSERT_EQ(allReminderChoices.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rawValue(allReminderChoices[i]), raw[i]);
        EXPECT_EQ(title(allReminderChoices[i]), titles[i]);
        EXPECT_EQ(reminderChoiceFromRawValue(raw[i]), allReminderChoices[i]);
    }
    // Lookup matches the raw text exactly: a different case, a space, or an empty string gives no
    // choice instead of a near match.
    EXPECT_EQ(reminderChoiceFromRawValue("LaterToday"), std::nullopt);
    EXPECT_EQ(reminderChoiceFromRawValue("later today"), std::nullopt);
    EXPECT_EQ(reminderChoiceFromRawValue(""), std::nullopt);
}

// One row of the `date` table; `expected` of nullptr stands for an empty result, as the "none" row
// uses.
struct DateCase {
    const char* name;
    const char* zone;
    const char* now;       // UTC
    ReminderChoice choice;
    const char* expected;  // UTC, or nullptr for nothing
};

class ReminderChoiceDate : public testing::TestWithParam<DateCase> {};

TEST_P(ReminderChoiceDate, GivesTheInstantOfTheChoice)
{
    const DateCase& c = GetParam();
    // The zone comes from its IANA name; the assertion stops a case whose name the system's zone
    // database does not know.
    const LocalClock clock{utc(c.now), QTimeZone(QByteArray(c.zone))};
    ASSERT_TRUE(clock.timeZone.isValid()) << c.zone;
    // Only `ReminderChoice::custom` should return this value; every other choice must ignore it,
    // so any row returning it would show up as a mismatch.
    const Instant custom = utc("2001-05-05T05:05:05Z");
    const std::optional<Instant> got = date(c.choice, custom, clock);
    const std::optional<Instant> want = c.expected ? std::optional(utc(c.expected)) : std::nullopt;
    EXPECT_EQ(got, want) << c.name << ": got " << describe(got).toStdString() << ", want "
                         << describe(want).toStdString();
}

// New York: EST is UTC-5, EDT UTC-4; clocks went forward 2024-03-10 02:00 and back
// 2024-11-03 02:00. Berlin: CET UTC+1, CEST UTC+2; forward 2024-03-31 02:00, back 2024-10-27 03:00.
const DateCase dateCases[] = {
    {"none", "America/New_York", "2024-06-12T20:30:00Z", ReminderChoice::none, nullptr},
    {"thirty minutes", "America/New_York", "2024-06-12T20:30:00.250Z", ReminderChoice::thirtyMinutes,
     "2024-06-12T21:00:00.250Z"},
    {"one hour", "America/New_York", "2024-06-12T20:30:00Z", ReminderChoice::oneHour, "2024-06-12T21:30:00Z"},
    {"custom is unchanged even when past", "America/New_York", "2024-06-12T20:30:00Z", ReminderChoice::custom,
     "2001-05-05T05:05:05Z"},

    {"later today at 16:30 is 17:00", "America/New_York", "2024-06-12T20:30:00Z", ReminderChoice::laterToday,
     "2024-06-12T21:00:00Z"},
    {"later today a second before 17:00", "America/New_York", "2024-06-12T20:59:59Z", ReminderChoice::laterToday,
     "2024-06-12T21:00:00Z"},
    {"later today at 17:00:00 is two hours on", "America/New_York", "2024-06-12T21:00:00Z",
     ReminderChoice::laterToday, "2024-06-12T23:00:00Z"},
    {"later today at 23:59 is two hours on, past midnight", "America/New_York", "2024-06-13T03:59:00Z",
     ReminderChoice::laterToday, "2024-06-13T05:59:00Z"},
    {"later today on the spring-forward day", "America/New_York", "2024-03-10T20:30:00Z",
     ReminderChoice::laterToday, "2024-03-10T21:00:00Z"},
    {"later today just after the fall-back", "Europe/Berlin", "2024-10-27T02:30:00Z", ReminderChoice::laterToday,
     "2024-10-27T16:00:00Z"},
    {"later today in the repeated hour", "Europe/Berlin", "2024-10-27T00:30:00Z", ReminderChoice::laterToday,
     "2024-10-27T16:00:00Z"},
    {"later today across the spring-forward, in Berlin", "Europe/Berlin", "2024-03-31T14:30:00Z",
     ReminderChoice::laterToday, "2024-03-31T15:00:00Z"},

    {"tomorrow at 23:59 is 09:00 of the next day", "America/New_York", "2024-06-13T03:59:00Z",
     ReminderChoice::tomorrow, "2024-06-13T13:00:00Z"},
    {"tomorrow at 00:01 skips the day just begun", "America/New_York", "2024-06-12T04:01:00Z",
     ReminderChoice::tomorrow, "2024-06-13T13:00:00Z"},
    {"tomorrow across the spring-forward, from 23:59", "America/New_York", "2024-03-10T04:59:00Z",
     ReminderChoice::tomorrow, "2024-03-10T13:00:00Z"},
    {"tomorrow across the spring-forward is 22 hours from 10:00", "America/New_York", "2024-03-09T15:00:00Z",
     ReminderChoice::tomorrow, "2024-03-10T13:00:00Z"},
    {"tomorrow across the fall-back", "America/New_York", "2024-11-02T14:00:00Z", ReminderChoice::tomorrow,
     "2024-11-03T14:00:00Z"},
    {"tomorrow across the fall-back, in Berlin", "Europe/Berlin", "2024-10-26T21:59:00Z", ReminderChoice::tomorrow,
     "2024-10-27T08:00:00Z"},
    {"tomorrow at the end of a year", "Europe/Berlin", "2024-12-31T22:59:00Z", ReminderChoice::tomorrow,
     "2025-01-01T08:00:00Z"},
};

// Traced rules, New York in June at UTC-4. 20:30Z is 16:30 local, and "later today" gives 17:00
// local, which is 21:00Z. From exactly 17:00 local (21:00Z) on, it gives now plus two hours, so
// 23:00Z. "Tomorrow" is 09:00 local on the next calendar day: from 00:01 on the 12th it is 09:00
// on the 13th, which is 13:00Z. Across the spring-forward, 10:00 EST to 09:00 EDT next day is only
// 22 real hours.
INSTANTIATE_TEST_SUITE_P(Zones, ReminderChoiceDate, testing::ValuesIn(dateCases));

TEST(ReminderChoiceDate, WallClockChoicesNeedAUsableTimeZone)
{
    // A default-constructed `QTimeZone` is invalid. Only the choices that need a local wall-clock
    // time fail with it.
    const LocalClock clock{utc("2024-06-12T20:30:00Z"), QTimeZone()};
    EXPECT_EQ(date(ReminderChoice::laterToday, Instant(), clock), std::nullopt);
    EXPECT_EQ(date(ReminderChoice::tomorrow, Instant(), clock), std::nullopt);
    // Relative choices need no zone: "one hour" is now plus 3600 seconds however the clock is set.
    EXPECT_EQ(date(ReminderChoice::oneHour, Instant(), clock), clock.now.addingSeconds(3600));
}

// One row of the `resolveWallClock` table: IANA zone, local ISO day and time, and the expected UTC
// result.
struct WallClockCase {
    const char* name;
    const char* zone;
    const char* day;
    const char* time;
    const char* expected;  // UTC
};

class ResolveWallClock : public testing::TestWithParam<WallClockCase> {};

TEST_P(ResolveWallClock, PicksTheRightMoment)
{
    const WallClockCase& c = GetParam();
    const auto got = resolveWallClock(QDate::fromString(QString::fromLatin1(c.day), Qt::ISODate),
                                      QTime::fromString(QString::fromLatin1(c.time), Qt::ISODate),
                                      QTimeZone(QByteArray(c.zone)));
    EXPECT_EQ(got, std::optional(utc(c.expected))) << c.name << ": got " << describe(got).toStdString();
}

// A local time inside a skipped hour resolves to the first moment after the gap. So New York 02:00
// and 02:30 both become 03:00 EDT, which is 07:00Z, the same instant as 03:00 itself. A repeated
// local time takes its first, still-summer occurrence: New York 01:30 becomes 05:30Z under EDT
// rather than 06:30Z under EST.
const WallClockCase wallClockCases[] = {
    {"an ordinary time", "America/New_York", "2024-06-12", "17:00:00", "2024-06-12T21:00:00Z"},
    {"in the gap: the first moment after it", "America/New_York", "2024-03-10", "02:30:00", "2024-03-10T07:00:00Z"},
    {"at the start of the gap", "America/New_York", "2024-03-10", "02:00:00", "2024-03-10T07:00:00Z"},
    {"at the end of the gap", "America/New_York", "2024-03-10", "03:00:00", "2024-03-10T07:00:00Z"},
    {"repeated: the first occurrence", "America/New_York", "2024-11-03", "01:30:00", "2024-11-03T05:30:00Z"},
    {"in the Berlin gap", "Europe/Berlin", "2024-03-31", "02:15:00", "2024-03-31T01:00:00Z"},
    {"repeated in Berlin", "Europe/Berlin", "2024-10-27", "02:30:00", "2024-10-27T00:30:00Z"},
    // Cuba moves its clocks at midnight, so the day's first hour does not exist.
    {"a day that starts at 01:00", "America/Havana", "2024-03-10", "00:00:00", "2024-03-10T05:00:00Z"},
    {"UTC has neither", "UTC", "2024-03-10", "02:30:00", "2024-03-10T02:30:00Z"},
};

// "Transitions" prefixes the generated test names; each row runs once through
// `PicksTheRightMoment`.
INSTANTIATE_TEST_SUITE_P(Transitions, ResolveWallClock, testing::ValuesIn(wallClockCases));

} // namespace
} // namespace pw
