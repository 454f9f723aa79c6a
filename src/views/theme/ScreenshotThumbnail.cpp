/*
 * Draws a screenshot cropped to fill the widget, clipped to a continuous rounded rectangle and
 * outlined in the border colour. sourceRectFilling picks the centred part of the image with the
 * widget's aspect ratio; paintEvent stretches that part over the widget inside the clip, then
 * strokes the path.
 */
#include "ScreenshotThumbnail.h"

#include "ContinuousCorners.h"
#include "PocketwispTheme.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace pw {

ScreenshotThumbnail::ScreenshotThumbnail(QImage image, qreal cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_image(std::move(image))
    , m_cornerRadius(cornerRadius)
{
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QRectF ScreenshotThumbnail::sourceRectFilling(QSizeF imageSize, QSizeF space)
{
    if (imageSize.isEmpty() || space.isEmpty())
        return {};
    // The larger of the two ratios makes the image cover the space. Example: a 1600 x 900 image in
    // 100 x 100 gives scale 100 / 900, so 900 x 900 pixels are visible, starting at (350, 0).
    const qreal scale = std::max(space.width() / imageSize.width(), space.height() / imageSize.height());
    const QSizeF visible(space.width() / scale, space.height() / scale);
    return {QPointF((imageSize.width() - visible.width()) / 2, (imageSize.height() - visible.height()) / 2), visible};
}

void ScreenshotThumbnail::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = continuousRoundedRect(bounds, m_cornerRadius);
    // The clip is removed again before the outline is stroked; otherwise the half of the pen
    // outside the path would be cut off.
    painter.save();
    painter.setClipPath(path);
    painter.drawImage(QRectF(rect()), m_image, sourceRectFilling(m_image.size(), size()));
    painter.restore();
    painter.setPen(QPen(PocketwispTheme::border.resolved(), 1.0));
    painter.drawPath(path);
}

} // namespace pw
