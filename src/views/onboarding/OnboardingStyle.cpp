/*
 * Supplies the onboarding window's fonts and three widgets that follow the theme. Fonts scale the
 * application font by a fixed ratio per style. InkLabel, SymbolGlyph and ProminentButton take
 * their colours from the theme and redo that work on the shared appearance signal. The label and
 * the button also redo it on palette or theme change events, and they check for an unchanged
 * result so reapplying does not start another round.
 */
#include "OnboardingStyle.h"

#include "views/theme/SymbolIcons.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace pw::onboarding {

namespace {

// Sizes relative to body text, as the desktop's own type scale has them.
qreal scale(TextStyle style)
{
    // With a 13 pt body font, largeTitle becomes 26 pt and title3 15 pt; a value outside the
    // switch keeps the base size.
    switch (style) {
    case TextStyle::largeTitle: return 26.0 / 13.0;
    case TextStyle::title2: return 17.0 / 13.0;
    case TextStyle::title3: return 15.0 / 13.0;
    }
    return 1.0;
}

bool isAppearanceEvent(const QEvent* event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange;
}

QString css(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

} // namespace

QFont styledFont(TextStyle style, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // pointSizeF is -1 when the application font is sized in pixels, so a 10 pt base is used then,
    // giving largeTitle 20 pt.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(base * scale(style));
    font.setWeight(weight);
    return font;
}

InkLabel::InkLabel(ThemeColor ink, QWidget* parent)
    : QLabel(parent)
    , m_ink(ink)
{
    applyInk();
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, &InkLabel::applyInk);
}

void InkLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (isAppearanceEvent(event))
        applyInk();
}

void InkLabel::applyInk()
{
    const QColor color = m_ink.resolved();
    QPalette colors = palette();
    // Setting an equal palette would only echo another PaletteChange back here.
    if (colors.color(QPalette::WindowText) == color)
        return;
    colors.setColor(QPalette::WindowText, color);
    // Changing the palette sends a PaletteChange back to changeEvent, which calls applyInk again
    // and stops at the equality check above.
    setPalette(colors);
}

SymbolGlyph::SymbolGlyph(ThemeColor ink, int size, QWidget* parent)
    : QWidget(parent)
    , m_ink(ink)
{
    // Square, because paintEvent draws the symbol into the whole rect.
    setFixedSize(size, size);
    // A repaint is all an appearance change needs, as paintEvent resolves the colour itself.
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void SymbolGlyph::setSymbol(QString symbol)
{
    m_symbol = std::move(symbol);
    update();
}

void SymbolGlyph::paintEvent(QPaintEvent* /*event*/)
{
    // The icon resolves its theme colour as it draws, so the appearance is always current.
    QPainter painter(this);
    symbolIcon(m_symbol, m_ink).paint(&painter, rect());
}

ProminentButton::ProminentButton(QWidget* parent)
    : QPushButton(parent)
{
    applyTint();
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, &ProminentButton::applyTint);
}

void ProminentButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (isAppearanceEvent(event))
        applyTint();
}

void ProminentButton::applyTint()
{
    const QColor fill = PocketwispTheme::primary.resolved();
    // The dark appearance's primary is pale: dark text reads better on it.
    const QColor ink = fill.lightnessF() > 0.6 ? QColor(0x1C, 0x1C, 0x1E) : QColor(Qt::white);
    // The border is always 2 px and stays transparent until focus, so focus only recolours it and
    // the text does not shift; the pressed fill and focus border are darker shades of the fill
    // (factors 115 and 140).
    const QString sheet = QStringLiteral(
        "QPushButton { background-color: %1; color: %2; border: 2px solid transparent; border-radius: 6px; padding: 4px 16px; }"
        "QPushButton:pressed { background-color: %3; }"
        "QPushButton:focus { border-color: %4; }")
        .arg(css(fill), css(ink), css(fill.darker(115)), css(fill.darker(140)));
    // Set only on a real change, so a repeated appearance event with the same colours does not
    // restyle the button again.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

} // namespace pw::onboarding
