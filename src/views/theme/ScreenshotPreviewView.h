#pragma once

#include <QImage>
#include <QWidget>

namespace pw {

// A screenshot scaled to fit its window whole, with 20 points of padding.
class ScreenshotPreviewView : public QWidget {
    Q_OBJECT

public:
    explicit ScreenshotPreviewView(QImage image, QWidget* parent = nullptr);

    [[nodiscard]] const QImage& image() const { return m_image; }
    // Where the image is drawn inside a view of this size.
    [[nodiscard]] static QRectF targetRectFitting(QSizeF imageSize, QSizeF viewSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

} // namespace pw
