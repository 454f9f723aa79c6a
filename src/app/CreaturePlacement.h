#pragma once

#include "DesktopGeometry.h"

#include <QList>

#include <optional>

namespace pw::CreaturePlacement {

// Margin that keeps the creature off the edges of the usable area.
inline constexpr double edgeMargin = 8.0;
// Distance of the first position from the usable area's lower-left corner.
inline constexpr double cornerInset = 14.0;
// Gap between the creature and a panel opened beside it.
inline constexpr double besideGap = 12.0;

// The origin kept `edgeMargin` inside the visible frame; when the window does not fit, the
// upper bound wins.
QPointF clampedOrigin(QPointF proposed, QSizeF windowSize, const DesktopRect& visibleFrame);

// The clamped origin moved onto the nearest edge of the visible frame (ties: left, right,
// bottom, top). There is no threshold: the result always sits on an edge.
QPointF snappedOrigin(QPointF proposed, QSizeF windowSize, const DesktopRect& visibleFrame);

// Where the creature starts: the saved origin (both coordinates needed) clamped into the
// nearest display, else the corner of the dock's display. Nothing when there is no display.
std::optional<QPointF> restoredOrigin(std::optional<double> savedX, std::optional<double> savedY, QSizeF windowSize,
                                      const QList<DesktopScreen>& screens);

// The origin during a drag: the drag's start moved by the pointer's total translation
// (width right, height DOWN) and clamped into the nearest display. Nothing without displays.
std::optional<QPointF> draggedOrigin(QPointF dragStart, QSizeF translation, QSizeF windowSize,
                                     const QList<DesktopScreen>& screens);

// Where the drag ends: snapped to an edge of the display nearest to the current origin.
std::optional<QPointF> releasedOrigin(QPointF current, QSizeF windowSize, const QList<DesktopScreen>& screens);

// A panel's origin beside the creature: 12 points to its right, bottoms level, pushed back
// into the visible frame of the first display the creature overlaps (never flipped to the
// left). Nothing means "centre it": the creature overlaps no display.
std::optional<QPointF> besideCreature(const DesktopRect& creatureFrame, QSizeF windowSize,
                                      const QList<DesktopScreen>& screens);

} // namespace pw::CreaturePlacement
