/*
 * Chooses a display by index from parallel lists of frames. preferredIndex scores each display by
 * how much its usable area is cut at the bottom, left and right. When no cut exceeds the auto-hide
 * threshold, it falls back to the leftmost frame. nearestIndex measures the squared distance from
 * a window's centre to each frame, which is zero for any frame that contains the centre.
 */
#include "ScreenPlacement.h"

#include <algorithm>

namespace pw::ScreenPlacement {

namespace {

// A top inset is the menu bar or a top panel, which says nothing about where the dock is.
double dockInset(const DesktopRect& frame, const DesktopRect& visible)
{
    // Example: a frame at minY 0 whose visible area starts at minY 48, with no side cuts, scores
    // 48, which reads as a bottom dock.
    return std::max(visible.minY() - frame.minY(), 0.0) + std::max(visible.minX() - frame.minX(), 0.0)
        + std::max(frame.maxX() - visible.maxX(), 0.0);
}

// A total inset at or below this counts as no dock, so the thin strip left by a hidden dock picks
// no display.
constexpr double autoHiddenDockInset = 4.0;

} // namespace

std::optional<qsizetype> preferredIndex(const QList<DesktopRect>& frames, const QList<DesktopRect>& visibleFrames)
{
    if (frames.isEmpty() || frames.size() != visibleFrames.size())
        return std::nullopt;

    qsizetype best = 0;
    double bestInset = dockInset(frames[0], visibleFrames[0]);
    for (qsizetype i = 1; i < frames.size(); ++i) {
        const double inset = dockInset(frames[i], visibleFrames[i]);
        // The comparison is strict, so the earliest display wins when insets are equal.
        if (inset > bestInset) {
            best = i;
            bestInset = inset;
        }
    }
    if (bestInset > autoHiddenDockInset)
        return best;

    qsizetype leftmost = 0;
    // The fallback is taken when every inset is 4 or less. Equal minX values keep the earlier
    // display.
    for (qsizetype i = 1; i < frames.size(); ++i) {
        if (frames[i].minX() < frames[leftmost].minX())
            leftmost = i;
    }
    return leftmost;
}

std::optional<qsizetype> nearestIndex(QPointF origin, QSizeF windowSize, const QList<DesktopRect>& frames)
{
    if (frames.isEmpty())
        return std::nullopt;
    if (frames.size() == 1)
        return 0;

    const double cx = origin.x() + windowSize.width() * 0.5;
    const double cy = origin.y() + windowSize.height() * 0.5;
    std::optional<qsizetype> nearest;
    double nearestDistance = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const DesktopRect& f = frames[i];
        // Clamping the centre into the frame gives the frame's closest point. dx and dy are both
        // zero when the centre lies inside, so a containing frame always has distance 0.
        const double dx = cx - std::min(std::max(cx, f.minX()), f.maxX());
        const double dy = cy - std::min(std::max(cy, f.minY()), f.maxY());
        const double distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace pw::ScreenPlacement
