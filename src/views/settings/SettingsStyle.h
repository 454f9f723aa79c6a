#pragma once

#include "views/theme/PocketwispTheme.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

// Small pieces of the settings window's look: text styles, theme-coloured text and symbols,
// and the prominent confirm button. Colours are resolved when the appearance changes.
namespace pw::settings {

enum class TextStyle { title3, body, callout, caption };

// The application font scaled to a text style.
QFont styledFont(TextStyle style, QFont::Weight weight = QFont::Normal);

// A label whose text takes a theme colour.
class InkLabel : public QLabel {
    Q_OBJECT

public:
    InkLabel(const QString& text, ThemeColor ink, TextStyle style, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyInk();

    ThemeColor m_ink;
};

// A symbol drawn in a theme colour at a fixed size; decoration only, so it has no name.
class SymbolGlyph : public QWidget {
    Q_OBJECT

public:
    SymbolGlyph(QString symbol, ThemeColor ink, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    ThemeColor m_ink;
};

// A push button filled with the primary colour, for the one action a sheet is for.
class ProminentButton : public QPushButton {
    Q_OBJECT

public:
    explicit ProminentButton(const QString& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTint();
};

} // namespace pw::settings
