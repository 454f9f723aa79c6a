#pragma once

#include <QPointF>
#include <QSizeF>

namespace pw {

// A rectangle in the placement space: origin at the lower-left corner of the primary
// display, y growing upward. (x, y) is the rectangle's lower-left corner.
struct DesktopRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    [[nodiscard]] double minX() const { return x; }
    [[nodiscard]] double maxX() const { return x + width; }
    [[nodiscard]] double minY() const { return y; }
    [[nodiscard]] double maxY() const { return y + height; }
    [[nodiscard]] QPointF origin() const { return {x, y}; }
    [[nodiscard]] QSizeF size() const { return {width, height}; }

    // Rectangles that only touch along an edge do not intersect.
    [[nodiscard]] bool intersects(const DesktopRect& other) const
    {
        return width > 0 && height > 0 && other.width > 0 && other.height > 0 && minX() < other.maxX()
            && other.minX() < maxX() && minY() < other.maxY() && other.minY() < maxY();
    }

    static DesktopRect at(QPointF origin, QSizeF size) { return {origin.x(), origin.y(), size.width(), size.height()}; }

    friend bool operator==(const DesktopRect&, const DesktopRect&) = default;
};

// One display: its whole frame and the part of it windows may use (without panels and docks).
struct DesktopScreen {
    DesktopRect frame;
    DesktopRect visibleFrame;

    friend bool operator==(const DesktopScreen&, const DesktopScreen&) = default;
};

} // namespace pw
