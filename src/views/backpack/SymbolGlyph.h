#pragma once

#include "views/theme/PocketwispTheme.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace pw {

// One of the program's symbols at a fixed size, tinted in a theme colour at drawing time
// (or left as the icon draws itself). Draws nothing while the icon is unavailable.
class SymbolGlyph : public QWidget {
    Q_OBJECT

public:
    SymbolGlyph(QString symbol, int size, std::optional<ThemeColor> tint, QWidget* parent = nullptr);

    [[nodiscard]] const QString& symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    std::optional<ThemeColor> m_tint;
};

} // namespace pw
