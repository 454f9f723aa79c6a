#include "ContinuousCorners.h"

#include <algorithm>

namespace pw {

namespace {

// Control points of one corner, in units of the radius, measured from the corner along the
// two edges: (along the edge it leaves, along the edge it joins). Walked from the edge before
// the corner to the edge after it.
constexpr qreal reach = 1.52866483;
struct Segment {
    qreal c1a, c1b, c2a, c2b, ea, eb;
};
constexpr Segment cornerSegments[] = {
    {1.08849323, 0.0, 0.86840689, 0.0, 0.63149399, 0.07491100},
    {0.37282392, 0.16905899, 0.16905899, 0.37282392, 0.07491100, 0.63149399},
    {0.0, 0.86840689, 0.0, 1.08849323, 0.0, reach},
};

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / (2 * reach));
    if (r <= 0.0) {
        path.addRect(rect);
        return path;
    }
    // Each corner: its position and the unit directions back along the edge it comes from
    // ("a") and forward along the edge it goes to ("b").
    struct Corner {
        QPointF at;
        QPointF a;
        QPointF b;
    };
    const Corner corners[] = {
        {rect.topRight(), {-1, 0}, {0, 1}},
        {rect.bottomRight(), {0, -1}, {-1, 0}},
        {rect.bottomLeft(), {1, 0}, {0, -1}},
        {rect.topLeft(), {0, 1}, {1, 0}},
    };
    const auto point = [r](const Corner& c, qreal alongA, qreal alongB) {
        return c.at + c.a * (alongA * r) + c.b * (alongB * r);
    };
    path.moveTo(point(corners[3], 0.0, reach));
    for (const Corner& corner : corners) {
        path.lineTo(point(corner, reach, 0.0));
        for (const Segment& s : cornerSegments)
            path.cubicTo(point(corner, s.c1a, s.c1b), point(corner, s.c2a, s.c2b), point(corner, s.ea, s.eb));
    }
    path.closeSubpath();
    return path;
}

} // namespace pw
