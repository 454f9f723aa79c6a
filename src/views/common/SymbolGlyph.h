#pragma once

#include "views/theme/PocketwispTheme.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace pw {

// One of the program's symbols at a fixed size, in a theme colour resolved as it is drawn,
// or without one in the palette's text colour. Decoration only, so it has no name; it draws
// nothing while the symbol is unknown.
class SymbolGlyph : public QWidget {
    Q_OBJECT

public:
    SymbolGlyph(QString symbol, std::optional<ThemeColor> tint, int size, QWidget* parent = nullptr);

    [[nodiscard]] const QString& symbol() const { return m_symbol; }
    void setSymbol(QString symbol);
    void setTint(ThemeColor tint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_symbol;
    std::optional<ThemeColor> m_tint;
};

} // namespace pw
