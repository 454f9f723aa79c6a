#include "DateTexts.h"

#include <QRegularExpression>

#include <cmath>

namespace pw::library {

QString relativeTimeText(Instant then, Instant now, const QLocale& locale)
{
    const double seconds = now.secondsSince(then);
    // A moment slightly in the future (clock changes) reads as now.
    if (seconds < 60.0)
        return QStringLiteral("just now");
    const auto whole = [](double value) { return static_cast<int>(std::floor(value)); };
    if (seconds < 3600.0)
        return QStringLiteral("%1 min ago").arg(whole(seconds / 60.0));
    if (seconds < 86400.0)
        return QStringLiteral("%1 hr ago").arg(whole(seconds / 3600.0));
    const QDate thenDate = then.toDateTime().toLocalTime().date();
    const QDate nowDate = now.toDateTime().toLocalTime().date();
    const qint64 days = thenDate.daysTo(nowDate);
    if (days <= 1)
        return QStringLiteral("yesterday");
    if (days < 7)
        return QStringLiteral("%1 days ago").arg(days);
    return locale.toString(thenDate, QLocale::ShortFormat);
}

QString abbreviatedDateTime(Instant moment, const QLocale& locale)
{
    const QDateTime local = moment.toDateTime().toLocalTime();
    // The locale's long date without the weekday and with the month abbreviated keeps the
    // locale's own order of day, month and year.
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const QString date = locale.toString(local.date(), format.trimmed());
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    return date + QLatin1Char(' ') + time;
}

} // namespace pw::library
