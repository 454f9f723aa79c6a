/*
 * Wraps one widget in a padded card and paints the card's rounded surface and 1-point outline
 * behind it. The layout places the content; paintEvent resolves the theme colours on every paint,
 * and the appearanceChanged connection requests that repaint when the desktop switches between
 * light and dark.
 */
#include "PocketwispCard.h"

#include "ContinuousCorners.h"
#include "PocketwispTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pw {

namespace {
constexpr int padding = 16;
constexpr qreal cornerRadius = 14.0;
} // namespace

PocketwispCard::PocketwispCard(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content);
    // QWidget::update is overloaded, so qOverload<> selects the one without arguments; Qt drops
    // this connection when the card is destroyed.
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void PocketwispCard::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the 1-point outline lands on whole pixels.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = continuousRoundedRect(shape, cornerRadius);
    painter.fillPath(path, PocketwispTheme::warmSurface.resolved());
    painter.setPen(QPen(PocketwispTheme::border.resolved(), 1.0));
    painter.drawPath(path);
}

} // namespace pw
