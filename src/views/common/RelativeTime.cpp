#include "RelativeTime.h"

#include <cmath>

namespace pw {

namespace {
constexpr double minute = 60.0;
constexpr double hour = 60.0 * minute;
constexpr double day = 24.0 * hour;
} // namespace

QString relativeTimeText(Instant then, Instant now, const QLocale& locale)
{
    const double seconds = now.secondsSince(then);
    // Not a moment at all (a damaged record): nothing sensible to count.
    if (!std::isfinite(seconds) || seconds < minute)
        return QStringLiteral("just now");
    // Whole units, rounded down: "1 min ago" appears once a full minute has passed.
    const auto whole = [](double value) { return static_cast<qint64>(std::floor(value)); };
    if (seconds < hour)
        return QStringLiteral("%1 min ago").arg(whole(seconds / minute));
    if (seconds < day)
        return QStringLiteral("%1 hr ago").arg(whole(seconds / hour));
    const QDate thenDate = then.toDateTime().toLocalTime().date();
    const QDate nowDate = now.toDateTime().toLocalTime().date();
    const qint64 days = thenDate.daysTo(nowDate);
    if (days <= 1)
        return QStringLiteral("yesterday");
    if (days < 7)
        return QStringLiteral("%1 days ago").arg(days);
    return locale.toString(thenDate, QLocale::ShortFormat);
}

} // namespace pw
