/*
 * Checks relativeTimeText, which turns the gap between a moment and now into short text. Small
 * gaps are counted up in whole minutes, hours and days, with "yesterday" at exactly one day. From
 * eight days on, the text is the locale's short date. A moment ahead of now, or a gap that is
 * infinite or not a number, reads as "just now".
 */
#include "views/common/RelativeTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pw {
namespace {

TEST(RelativeTime, CountsUpInWholeUnits)
{
    // Local mid-afternoon: a few hours either way stays on the same calendar day.
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2025, 3, 12), QTime(15, 0)));
    // Each case is a gap in seconds and its expected text, so the boundaries sit side by side:
    // 59.9 s is still "just now", 60 s is "1 min ago", and 86,399 s (one second short of a day) is
    // "23 hr ago".
    const struct {
        double secondsAgo;
        const char* expected;
    } cases[] = {
        {0, "just now"},
        {0.6, "just now"},
        {12, "just now"},
        {59.9, "just now"},
        {60, "1 min ago"},
        {125, "2 min ago"},
        {3599, "59 min ago"},
        {3600, "1 hr ago"},
        {86'399, "23 hr ago"},
        {86'400, "yesterday"},
        {2 * 86'400 + 5, "2 days ago"},
        {3 * 86'400, "3 days ago"},
        {6 * 86'400, "6 days ago"},
        // A clock set back: a moment ahead of now is not counted backwards.
        {-30, "just now"},
        {-120, "just now"},
    };
    // The gap is subtracted from now, so a negative secondsAgo builds a moment in the future. The
    // streamed value names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(relativeTimeText(now.addingSeconds(-c.secondsAgo), now), QString::fromUtf8(c.expected)) << c.secondsAgo;
}

TEST(RelativeTime, AWeekOnShowsTheShortDate)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2025, 3, 12), QTime(15, 0)));
    // Eight days is the smallest gap checked here. 400 days shows that the date form also holds
    // across a year.
    for (const double daysAgo : {8.0, 30.0, 45.0, 400.0}) {
        const Instant then = now.addingSeconds(-daysAgo * 86'400);
        // The expected date is taken from the moment in local time and formatted with the same
        // locale, so the test holds in any time zone.
        EXPECT_EQ(relativeTimeText(then, now, english),
                  english.toString(then.toDateTime().toLocalTime().date(), QLocale::ShortFormat))
            << daysAgo;
    }
}

TEST(RelativeTime, ADamagedMomentReadsAsNow)
{
    // Any finite reference instant works, because only the gap to now matters.
    const Instant now = Instant::fromReferenceSeconds(800'000'000.0);
    // Subtracting infinity or NaN gives a moment that cannot be compared with now, and each of
    // these must read as "just now".
    for (const double ago : {double(INFINITY), -double(INFINITY), double(NAN)})
        EXPECT_EQ(relativeTimeText(now.addingSeconds(-ago), now), QStringLiteral("just now")) << ago;
}

} // namespace
} // namespace pw
