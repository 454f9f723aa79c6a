/*
 * Chooses the display to capture through three fallbacks and measures how much two frames overlap.
 * All geometry uses half-open edges, x up to x plus width, computed in 64 bits.
 */
#include "PreferredDisplay.h"

#include <algorithm>

namespace pw {

namespace {

// QRect's right()/bottom() are inclusive and misbehave for empty rectangles, so the
// arithmetic is done on x + width in 64 bits.
std::int64_t rightEdge(const QRect& r) { return std::int64_t(r.x()) + r.width(); }
std::int64_t bottomEdge(const QRect& r) { return std::int64_t(r.y()) + r.height(); }

// Half-open test: with frame x 0 and width 1920, point 1919 is inside and 1920 belongs to the next
// display.
bool contains(const QRect& frame, QPoint p)
{
    return p.x() >= frame.x() && p.x() < rightEdge(frame) && p.y() >= frame.y() && p.y() < bottomEdge(frame);
}

// Skips windows of other processes, windows with no known process and empty ones; strict
// greater-than keeps the first of equal-area windows.
std::optional<QRect> largestWindowOf(const ShareableContent& content, std::int32_t processID)
{
    std::optional<QRect> best;
    std::int64_t bestArea = 0;
    for (const ScreenWindow& window : content.windows) {
        if (window.processID != processID || window.frame.width() < 1 || window.frame.height() < 1)
            continue;
        const std::int64_t area = std::int64_t(window.frame.width()) * window.frame.height();
        if (!best || area > bestArea) {
            best = window.frame;
            bestArea = area;
        }
    }
    return best;
}

// Strict greater-than keeps the earliest display on ties; a window on no display overlaps 0 and
// yields nothing.
std::optional<ScreenDisplay> displayShowingMostOf(const ShareableContent& content, const QRect& frame)
{
    const ScreenDisplay* best = nullptr;
    std::int64_t bestOverlap = 0;
    for (const ScreenDisplay& display : content.displays) {
        const std::int64_t overlap = overlapArea(display.frame, frame);
        if (!best || overlap > bestOverlap) {
            best = &display;
            bestOverlap = overlap;
        }
    }
    if (!best || bestOverlap <= 0)
        return std::nullopt;
    return *best;
}

} // namespace

std::int64_t overlapArea(const QRect& a, const QRect& b)
{
    // Example: a at 0,0 sized 1920x1080 and b at 1800,100 sized 400x300 give width
    // min(1920,2200)-1800=120 and height min(1080,400)-100=300.
    const std::int64_t width = std::min(rightEdge(a), rightEdge(b)) - std::max<std::int64_t>(a.x(), b.x());
    const std::int64_t height = std::min(bottomEdge(a), bottomEdge(b)) - std::max<std::int64_t>(a.y(), b.y());
    // Negative extents, meaning the frames do not meet, are clamped to 0, so the example gives
    // 120*300=36000.
    return std::max<std::int64_t>(width, 0) * std::max<std::int64_t>(height, 0);
}

std::optional<ScreenDisplay> preferredDisplay(const ShareableContent& content,
                                              std::optional<std::int32_t> processID,
                                              std::optional<QPoint> pointer)
{
    // A process with no usable window, or one off every display, falls through to the pointer.
    if (processID) {
        if (const auto window = largestWindowOf(content, *processID)) {
            if (auto display = displayShowingMostOf(content, *window))
                return display;
        }
    }
    if (pointer) {
        // The first display in content order that holds the pointer wins.
        const auto under = std::find_if(content.displays.cbegin(), content.displays.cend(),
                                        [&](const ScreenDisplay& d) { return contains(d.frame, *pointer); });
        if (under != content.displays.cend())
            return *under;
    }
    if (content.displays.isEmpty())
        return std::nullopt;
    return content.displays.first();
}

} // namespace pw
