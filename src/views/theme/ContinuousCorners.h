#pragma once

#include <QPainterPath>
#include <QRectF>

namespace pw {

// A rounded rectangle whose corners ease into the straight sides (curvature grows smoothly
// instead of jumping at the tangent point), as the card and thumbnails ask for. The corner
// starts 1.528 radii from each edge's end; the radius shrinks on rectangles too small for it.
[[nodiscard]] QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

} // namespace pw
