#pragma once

#include <QAbstractButton>
#include <QImage>

namespace pw {

class ScreenshotThumbnail;

// A borderless button whose whole face is a rounded screenshot thumbnail.
class ThumbnailButton : public QAbstractButton {
    Q_OBJECT

public:
    ThumbnailButton(QImage image, qreal cornerRadius, QSize size, QWidget* parent = nullptr);

    [[nodiscard]] const QImage& image() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScreenshotThumbnail* m_thumbnail;
};

} // namespace pw
