#include "DateTexts.h"

#include <QRegularExpression>

namespace pw::library {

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
