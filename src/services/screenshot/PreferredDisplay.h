#pragma once

#include "ScreenContent.h"

#include <QPoint>

#include <cstdint>
#include <optional>

namespace pw {

// The display to capture for a process: the one showing most of the process's largest
// window; else the display under the pointer; else the first display; nothing when there
// are no displays. Ties go to whichever comes first in the content's order.
std::optional<ScreenDisplay> preferredDisplay(const ShareableContent& content,
                                              std::optional<std::int32_t> processID,
                                              std::optional<QPoint> pointer);

// Area shared by two frames; frames that do not meet, or with a negative size, share 0.
std::int64_t overlapArea(const QRect& a, const QRect& b);

} // namespace pw
