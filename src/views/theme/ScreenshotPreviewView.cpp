/*
 * Shows one captured image scaled to fit inside the widget with a 20-point margin, centred over
 * the palette's window colour. paintEvent asks targetRectFitting for the destination on every
 * paint, so a resize refits the image.
 */
#include "ScreenshotPreviewView.h"

#include <QPainter>

#include <utility>

namespace pw {

namespace {
constexpr qreal padding = 20.0;
} // namespace

ScreenshotPreviewView::ScreenshotPreviewView(QImage image, QWidget* parent)
    : QWidget(parent)
    , m_image(std::move(image))
{
    setAccessibleName(QStringLiteral("Captured screenshot"));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

QRectF ScreenshotPreviewView::targetRectFitting(QSizeF imageSize, QSizeF viewSize)
{
    const QSizeF space(viewSize.width() - 2 * padding, viewSize.height() - 2 * padding);
    // An empty image, or a view no more than 40 points wide or tall, gives an empty rectangle.
    if (imageSize.isEmpty() || space.isEmpty())
        return {};
    // Small images grow to fit too.
    const QSizeF fitted = imageSize.scaled(space, Qt::KeepAspectRatio);
    // Example: a 1000 x 500 image in a 440 x 440 view has 400 x 400 of space, fits to 400 x 200
    // and starts at (20, 120).
    return {QPointF(padding + (space.width() - fitted.width()) / 2, padding + (space.height() - fitted.height()) / 2),
            fitted};
}

void ScreenshotPreviewView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(targetRectFitting(m_image.size(), size()), m_image);
}

} // namespace pw
