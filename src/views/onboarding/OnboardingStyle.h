#pragma once

#include "views/theme/PocketwispTheme.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

// The onboarding window's type scale, theme-coloured text and symbol, and its tinted main
// button. Colours are resolved again whenever the appearance changes.
namespace pw::onboarding {

enum class TextStyle { largeTitle, title2, title3 };

QFont styledFont(TextStyle style, QFont::Weight weight = QFont::Normal);

class InkLabel : public QLabel {
    Q_OBJECT

public:
    InkLabel(ThemeColor ink, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyInk();

    ThemeColor m_ink;
};

// A symbol in a theme colour; decoration, so it carries no accessible name.
class SymbolGlyph : public QWidget {
    Q_OBJECT

public:
    SymbolGlyph(ThemeColor ink, int size, QWidget* parent = nullptr);

    [[nodiscard]] const QString& symbol() const { return m_symbol; }
    void setSymbol(QString symbol);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    ThemeColor m_ink;
};

class ProminentButton : public QPushButton {
    Q_OBJECT

public:
    explicit ProminentButton(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTint();
};

} // namespace pw::onboarding
