#pragma once

#include "model/Instant.h"

#include <QString>

namespace pw {

// How long ago `then` was, seen from `now`, in the short style of a live timestamp:
// "now", "12 sec ago", "2 min ago", "3 hr ago", "1 day ago", "2 wk ago", "5 mo ago",
// "1 yr ago"; a time ahead of `now` (a clock set back) reads "in 2 min".
QString relativeTimeText(Instant then, Instant now);

} // namespace pw
