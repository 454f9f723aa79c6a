/*
 * Draws one dot per page in a row of fixed size, colouring the current page's dot and naming the
 * position for assistive technology. Theme colours are resolved at paint time, and any appearance
 * change triggers a repaint.
 */
#include "PageIndicator.h"

#include "views/theme/PocketwispTheme.h"

#include <QPainter>

#include <algorithm>

namespace pw {

PageIndicator::PageIndicator(int pageCount, QWidget* parent)
    : QWidget(parent)
    , m_pageCount(std::max(pageCount, 1))
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCurrent(0);
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void PageIndicator::setCurrent(int page)
{
    // Out-of-range pages snap to the ends; the name is one-based, so index 1 of three reads "Page
    // 2 of 3".
    m_current = std::clamp(page, 0, m_pageCount - 1);
    setAccessibleName(QStringLiteral("Page %1 of %2").arg(m_current + 1).arg(m_pageCount));
    update();
}

QSize PageIndicator::sizeHint() const
{
    // Three pages need 3×8 + 2×7 = 38 by 8 pixels.
    return {m_pageCount * dotSize + (m_pageCount - 1) * dotSpacing, dotSize};
}

void PageIndicator::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor current = PocketwispTheme::primary.resolved();
    const QColor other = PocketwispTheme::border.resolved();
    // Dots are centred vertically, and each starts dotSize + dotSpacing = 15 px after the previous
    // one.
    const int top = (height() - dotSize) / 2;
    for (int page = 0; page < m_pageCount; ++page) {
        painter.setBrush(page == m_current ? current : other);
        painter.drawEllipse(QRectF(page * (dotSize + dotSpacing), top, dotSize, dotSize));
    }
}

} // namespace pw
