#pragma once

#include "DesktopGeometry.h"

#include <QList>

#include <optional>

namespace pw::ScreenPlacement {

// The display that holds the dock (the one whose usable area is cut most at its bottom,
// left and right edges, by more than 4 points), else the only one, else the leftmost.
// Nothing when the lists are empty or differ in length.
std::optional<qsizetype> preferredIndex(const QList<DesktopRect>& frames, const QList<DesktopRect>& visibleFrames);

// The display nearest to a window's centre: the first that contains it, else the one whose
// frame is closest (the earlier one on a tie). Nothing without displays.
std::optional<qsizetype> nearestIndex(QPointF origin, QSizeF windowSize, const QList<DesktopRect>& frames);

} // namespace pw::ScreenPlacement
