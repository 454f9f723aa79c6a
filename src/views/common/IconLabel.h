#pragma once

#include <QWidget>

class QHBoxLayout;

namespace pw {

class SymbolGlyph;
class ThemedLabel;

// A symbol followed by a text, the symbol as tall as the text's line. The symbol is left out
// when it is unknown.
class IconLabel : public QWidget {
    Q_OBJECT

public:
    IconLabel(const QString& symbol, const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] SymbolGlyph* glyph() const { return m_glyph; }
    [[nodiscard]] ThemedLabel* label() const { return m_label; }
    [[nodiscard]] QString text() const;
    void setText(const QString& text);
    // Sets the text's font and resizes the symbol to match it.
    void setTextFont(const QFont& font);
    // Where the symbol sits beside a text of several lines (centred unless told).
    void setGlyphAlignment(Qt::Alignment alignment);

private:
    void fitGlyph();

    SymbolGlyph* m_glyph;
    ThemedLabel* m_label;
    QHBoxLayout* m_layout;
};

} // namespace pw
