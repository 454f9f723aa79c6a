/*
 * Paints a program symbol in a fixed square, recolouring it at paint time and repainting on every
 * appearance change, so a theme tint is resolved afresh each time.
 */
#include "SymbolGlyph.h"

#include "views/theme/SymbolIcons.h"

#include <QPainter>

namespace pw {

SymbolGlyph::SymbolGlyph(QString symbol, int size, std::optional<ThemeColor> tint, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_tint(tint)
{
    setFixedSize(size, size);
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void SymbolGlyph::paintEvent(QPaintEvent* /*event*/)
{
    const QIcon icon = symbolIcon(m_symbol);
    if (icon.isNull())
        return;
    // The icon is rendered at the device pixel ratio so the glyph stays sharp on scaled screens.
    QImage glyph = icon.pixmap(size(), devicePixelRatioF()).toImage();
    if (m_tint) {
        QPainter tint(&glyph);
        // SourceIn fills only the glyph's opaque pixels with the tint, so its alpha and therefore
        // its shape are kept.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), m_tint->resolved());
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size()), glyph);
}

} // namespace pw
