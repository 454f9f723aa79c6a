/*
 * Colours a label's text with a theme colour. setTint and setHighlighted store their state and
 * call applyTint, which the appearance signal and palette or theme change events also call, so the
 * colour is resolved again after any of them.
 */
#include "ThemedLabel.h"

#include <QEvent>

namespace pw::library {

ThemedLabel::ThemedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, &ThemedLabel::applyTint);
}

void ThemedLabel::setTint(ThemeColor color)
{
    m_tint = color;
    applyTint();
}

void ThemedLabel::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    applyTint();
}

void ThemedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        applyTint();
}

void ThemedLabel::applyTint()
{
    // With no tint set, the label keeps its inherited palette untouched.
    if (!m_tint)
        return;
    const QColor color = m_highlighted ? palette().color(QPalette::HighlightedText) : m_tint->resolved();
    // Setting an equal palette sends no new PaletteChange, so this does not loop.
    if (palette().color(QPalette::WindowText) == color)
        return;
    QPalette tinted = palette();
    tinted.setColor(QPalette::WindowText, color);
    tinted.setColor(QPalette::Text, color);
    setPalette(tinted);
}

} // namespace pw::library
