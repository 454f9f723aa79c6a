#include "CreatureSprite.h"

#include "views/theme/PocketwispTheme.h"
#include "views/theme/SymbolIcons.h"

#include <QImage>
#include <QPainter>

namespace pw {

CreatureSprite::CreatureSprite(CreatureState state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setAccessibleName({});
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void CreatureSprite::setState(CreatureState state)
{
    if (m_state == state)
        return;
    m_state = state;
    update();
}

QString CreatureSprite::resourcePath(CreatureState state)
{
    return QStringLiteral(":/sprites/pocketwisp-%1.png").arg(toText(state));
}

void CreatureSprite::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QImage image(resourcePath(m_state));
    if (!image.isNull()) {
        const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        // No smoothing: the pixel art stays crisp at every size.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, image);
        return;
    }
    constexpr int padding = 12;
    const QRect space = rect().adjusted(padding, padding, -padding, -padding);
    const QIcon fallback = symbolIcon(QStringLiteral("backpack.fill"));
    if (!fallback.isNull() && space.isValid()) {
        QImage glyph = fallback.pixmap(space.size(), devicePixelRatioF()).toImage();
        QPainter tint(&glyph);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), PocketwispTheme::primary.resolved());
        tint.end();
        painter.drawImage(space, glyph);
    }
}

} // namespace pw
