/*
 * Lays a symbol glyph and a label side by side in a margin-free row. The glyph stays square at the
 * label font's line height, and the widget's accessible name follows the text.
 */
#include "IconLabel.h"

#include "SymbolGlyph.h"
#include "ThemedLabel.h"

#include "views/theme/SymbolIcons.h"

#include <QHBoxLayout>

namespace pw {

namespace {
// Pixels between the glyph and the text.
constexpr int spacing = 6;
} // namespace

IconLabel::IconLabel(const QString& symbol, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_glyph(new SymbolGlyph(symbol, std::nullopt, 0, this))
    , m_label(new ThemedLabel(text, std::nullopt, this))
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    m_layout->addWidget(m_glyph, 0, Qt::AlignVCenter);
    // Stretch 1 gives the label all extra width, while the glyph keeps its fixed size.
    m_layout->addWidget(m_label, 1);
    m_glyph->setVisible(hasSymbolIcon(symbol));
    setAccessibleName(text);
    fitGlyph();
}

QString IconLabel::text() const
{
    return m_label->text();
}

void IconLabel::setText(const QString& text)
{
    m_label->setText(text);
    setAccessibleName(text);
}

void IconLabel::setTextFont(const QFont& font)
{
    m_label->setFont(font);
    fitGlyph();
}

void IconLabel::setGlyphAlignment(Qt::Alignment alignment)
{
    m_layout->setAlignment(m_glyph, alignment);
}

void IconLabel::fitGlyph()
{
    // A font whose line is 17 px high gives a 17×17 glyph.
    const int side = QFontMetrics(m_label->font()).height();
    m_glyph->setFixedSize(side, side);
}

} // namespace pw
