#pragma once

#include <QImage>
#include <QWidget>

namespace pw {

// A screenshot filling the space it is given (cropped, never letterboxed), rounded and
// outlined. The caller sets the size.
class ScreenshotThumbnail : public QWidget {
    Q_OBJECT

public:
    ScreenshotThumbnail(QImage image, qreal cornerRadius, QWidget* parent = nullptr);

    [[nodiscard]] const QImage& image() const { return m_image; }
    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }

    // The part of the image shown in a space of this size: the image scaled to fill it,
    // centred, the overflow cut off.
    [[nodiscard]] static QRectF sourceRectFilling(QSizeF imageSize, QSizeF space);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    qreal m_cornerRadius;
};

} // namespace pw
