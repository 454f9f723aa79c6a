#pragma once

#include "model/Instant.h"

#include <QLocale>
#include <QString>

namespace pw::library {

// How long ago a moment was, in words ("just now", "5 min ago", "yesterday"...); older
// moments show their short date.
QString relativeTimeText(Instant then, Instant now, const QLocale& locale = QLocale());

// A moment as an abbreviated date and a short time in local time ("Mar 4, 2025 9:05 AM").
QString abbreviatedDateTime(Instant moment, const QLocale& locale = QLocale());

} // namespace pw::library
