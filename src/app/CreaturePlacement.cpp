/*
 * Computes where the creature window and windows beside it go, in a desktop space where y grows
 * toward the top edge. Each public function picks a screen (the one nearest a point, the preferred
 * one, or the first meeting a rectangle) and clamps or snaps an origin into that screen's visible
 * frame; each returns nullopt when no screen qualifies.
 */
#include "CreaturePlacement.h"

#include "ScreenPlacement.h"

#include <algorithm>

namespace pw::CreaturePlacement {

namespace {

// Both lists keep the screens' order, so an index found in them selects the same entry of screens.
QList<DesktopRect> frames(const QList<DesktopScreen>& screens)
{
    QList<DesktopRect> result;
    result.reserve(screens.size());
    for (const DesktopScreen& screen : screens)
        result.append(screen.frame);
    return result;
}

QList<DesktopRect> visibleFrames(const QList<DesktopScreen>& screens)
{
    QList<DesktopRect> result;
    result.reserve(screens.size());
    for (const DesktopScreen& screen : screens)
        result.append(screen.visibleFrame);
    return result;
}

std::optional<DesktopRect> nearestVisibleFrame(QPointF origin, QSizeF windowSize, const QList<DesktopScreen>& screens)
{
    // Nearness is judged by whole frames, but the result is the visible frame of that screen.
    const std::optional<qsizetype> index = ScreenPlacement::nearestIndex(origin, windowSize, frames(screens));
    if (!index)
        return std::nullopt;
    return screens[*index].visibleFrame;
}

} // namespace

// Keeps the origin at least edgeMargin inside the visible frame on each side. With minX 0, maxX
// 1000 and width 100, a proposed x of -50 becomes edgeMargin and 980 becomes 900 - edgeMargin.
QPointF clampedOrigin(QPointF proposed, QSizeF windowSize, const DesktopRect& v)
{
    // std::clamp would assert when the window is larger than the area; here the upper bound wins.
    const double x = std::min(std::max(proposed.x(), v.minX() + edgeMargin), v.maxX() - windowSize.width() - edgeMargin);
    const double y = std::min(std::max(proposed.y(), v.minY() + edgeMargin), v.maxY() - windowSize.height() - edgeMargin);
    return {x, y};
}

QPointF snappedOrigin(QPointF proposed, QSizeF windowSize, const DesktopRect& v)
{
    const QPointF clamped = clampedOrigin(proposed, windowSize, v);
    const double x = clamped.x();
    const double y = clamped.y();

    enum class Edge { left, right, bottom, top };
    // Distances from the clamped window to each edge; on a tie the earlier entry wins because the
    // comparison is strict. With a frame from x 0 to 1000 and a window 100 wide at x 200, left is
    // 200 and right 700, so unless a vertical distance is smaller, x moves to minX + edgeMargin
    // and y is kept.
    const std::pair<Edge, double> distances[] = {
        {Edge::left, x - v.minX()},
        {Edge::right, v.maxX() - (x + windowSize.width())},
        {Edge::bottom, y - v.minY()},
        {Edge::top, v.maxY() - (y + windowSize.height())},
    };
    auto nearest = distances[0];
    for (const auto& candidate : distances) {
        if (candidate.second < nearest.second)
            nearest = candidate;
    }
    switch (nearest.first) {
    case Edge::left: return {v.minX() + edgeMargin, y};
    case Edge::right: return {v.maxX() - windowSize.width() - edgeMargin, y};
    case Edge::bottom: return {x, v.minY() + edgeMargin};
    case Edge::top: return {x, v.maxY() - windowSize.height() - edgeMargin};
    }
    return clamped;
}

std::optional<QPointF> restoredOrigin(std::optional<double> savedX, std::optional<double> savedY, QSizeF windowSize,
                                      const QList<DesktopScreen>& screens)
{
    // A saved position is used only when both coordinates exist and some screen is nearest to it;
    // otherwise the window goes cornerInset in from the minimum corner of the preferred screen's
    // visible frame.
    if (savedX && savedY) {
        const QPointF saved(*savedX, *savedY);
        if (const std::optional<DesktopRect> visible = nearestVisibleFrame(saved, windowSize, screens))
            return clampedOrigin(saved, windowSize, *visible);
    }
    const std::optional<qsizetype> dock = ScreenPlacement::preferredIndex(frames(screens), visibleFrames(screens));
    if (!dock)
        return std::nullopt;
    const DesktopRect& v = screens[*dock].visibleFrame;
    return QPointF(v.minX() + cornerInset, v.minY() + cornerInset);
}

std::optional<QPointF> draggedOrigin(QPointF dragStart, QSizeF translation, QSizeF windowSize,
                                     const QList<DesktopScreen>& screens)
{
    // y takes the translation with its sign flipped while x adds it; the result is only clamped,
    // and snapping to an edge waits for releasedOrigin.
    const QPointF proposed(dragStart.x() + translation.width(), dragStart.y() - translation.height());
    const std::optional<DesktopRect> visible = nearestVisibleFrame(proposed, windowSize, screens);
    if (!visible)
        return std::nullopt;
    return clampedOrigin(proposed, windowSize, *visible);
}

std::optional<QPointF> releasedOrigin(QPointF current, QSizeF windowSize, const QList<DesktopScreen>& screens)
{
    const std::optional<DesktopRect> visible = nearestVisibleFrame(current, windowSize, screens);
    if (!visible)
        return std::nullopt;
    return snappedOrigin(current, windowSize, *visible);
}

std::optional<QPointF> besideCreature(const DesktopRect& k, QSizeF w, const QList<DesktopScreen>& screens)
{
    for (const DesktopScreen& screen : screens) {
        if (!screen.frame.intersects(k))
            continue;
        const DesktopRect& v = screen.visibleFrame;
        // The window starts besideGap to the right of the creature and shares its minimum y,
        // pulled into the visible frame without edgeMargin; when it does not fit, the upper bound
        // wins, as in clampedOrigin.
        const double x = std::min(std::max(k.maxX() + besideGap, v.minX()), v.maxX() - w.width());
        const double y = std::min(std::max(k.minY(), v.minY()), v.maxY() - w.height());
        return QPointF(x, y);
    }
    return std::nullopt;
}

} // namespace pw::CreaturePlacement
