#include "ThumbnailButton.h"

#include "views/theme/ScreenshotThumbnail.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

namespace pw {

ThumbnailButton::ThumbnailButton(QImage image, qreal cornerRadius, QSize size, QWidget* parent)
    : QAbstractButton(parent)
    , m_thumbnail(new ScreenshotThumbnail(std::move(image), cornerRadius, this))
{
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Clicks go to the button, not the picture on it.
    m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_thumbnail);
}

const QImage& ThumbnailButton::image() const
{
    return m_thumbnail->image();
}

void ThumbnailButton::paintEvent(QPaintEvent* /*event*/)
{
    // The thumbnail draws the face; only keyboard focus needs showing here.
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

} // namespace pw
