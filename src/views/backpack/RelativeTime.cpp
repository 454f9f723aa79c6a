/*
 * Turns the gap between two instants into a short live-timestamp phrase, picking the largest unit
 * that fits and rounding down within it.
 */
#include "RelativeTime.h"

#include <cmath>

namespace pw {

namespace {

constexpr qint64 minute = 60;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

QString amount(qint64 seconds)
{
    if (seconds < minute)
        return QStringLiteral("%1 sec").arg(seconds);
    if (seconds < hour)
        return QStringLiteral("%1 min").arg(seconds / minute);
    if (seconds < day)
        return QStringLiteral("%1 hr").arg(seconds / hour);
    // Units round down: 29 days gives "4 wk", 45 days "1 mo" and 400 days "1 yr". Only the day
    // unit has a plural form.
    const qint64 days = seconds / day;
    if (days < 7)
        return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
    if (days < 30)
        return QStringLiteral("%1 wk").arg(days / 7);
    if (days < 365)
        return QStringLiteral("%1 mo").arg(days / 30);
    return QStringLiteral("%1 yr").arg(days / 365);
}

} // namespace

QString relativeTimeText(Instant then, Instant now)
{
    const double difference = now.secondsSince(then);
    if (!std::isfinite(difference))
        return QStringLiteral("now");
    // Whole seconds, truncated: "1 min" appears once a full minute has passed.
    const auto seconds = static_cast<qint64>(std::trunc(std::abs(difference)));
    if (seconds == 0)
        return QStringLiteral("now");
    // A positive difference means `then` lies in the past: 90 seconds reads "1 min ago", and minus
    // 90 reads "in 1 min".
    return difference > 0 ? amount(seconds) + QStringLiteral(" ago") : QStringLiteral("in ") + amount(seconds);
}

} // namespace pw
