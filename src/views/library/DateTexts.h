#pragma once

#include "model/Instant.h"

#include <QLocale>
#include <QString>

namespace pw::library {

// A moment as an abbreviated date and a short time in local time ("Mar 4, 2025 9:05 AM").
QString abbreviatedDateTime(Instant moment, const QLocale& locale = QLocale());

} // namespace pw::library
