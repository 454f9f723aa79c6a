#pragma once

#include "model/Instant.h"

#include <QLocale>
#include <QString>

namespace pw {

// How long ago `then` was, seen from `now`, in words: "just now" for the first minute,
// then "5 min ago", "3 hr ago", "yesterday", "4 days ago"; from a week on, the locale's
// short date. A time ahead of `now` (a clock set back) reads "just now". Views showing it
// call it again as time passes.
[[nodiscard]] QString relativeTimeText(Instant then, Instant now, const QLocale& locale = QLocale());

} // namespace pw
