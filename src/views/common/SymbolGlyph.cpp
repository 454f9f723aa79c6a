/*
 * Paints a named symbol icon over the whole widget. The icon is fetched again at each paint, so a
 * tint or appearance change needs only a repaint.
 */
#include "SymbolGlyph.h"

#include "AppearanceEvents.h"

#include "views/theme/SymbolIcons.h"

#include <QPainter>

namespace pw {

SymbolGlyph::SymbolGlyph(QString symbol, std::optional<ThemeColor> tint, int size, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_tint(tint)
{
    setFixedSize(size, size);
    // Appearance changes only schedule a repaint; paintEvent picks up the new colours.
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void SymbolGlyph::setSymbol(QString symbol)
{
    m_symbol = std::move(symbol);
    update();
}

void SymbolGlyph::setTint(ThemeColor tint)
{
    m_tint = tint;
    update();
}

void SymbolGlyph::paintEvent(QPaintEvent* /*event*/)
{
    // The icon resolves its colour as it draws, so the appearance is always current.
    const QIcon icon = m_tint ? symbolIcon(m_symbol, *m_tint) : symbolIcon(m_symbol);
    // A null icon leaves the widget blank.
    if (icon.isNull())
        return;
    QPainter painter(this);
    icon.paint(&painter, rect());
}

void SymbolGlyph::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Palette and theme changes also repaint.
    if (isAppearanceChange(event))
        update();
}

} // namespace pw
