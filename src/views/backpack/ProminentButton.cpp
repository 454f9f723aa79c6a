#include "ProminentButton.h"

#include <QEvent>

namespace pw {

ProminentButton::ProminentButton(const QString& text, ThemeColor tint, QWidget* parent)
    : QPushButton(text, parent)
    , m_tint(tint)
{
    applyTint();
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, &ProminentButton::applyTint);
}

void ProminentButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        applyTint();
    QPushButton::changeEvent(event);
}

void ProminentButton::applyTint()
{
    const QColor fill = m_tint.resolved();
    const QColor label = fill.lightnessF() > 0.6 ? QColor(0x1C, 0x1B, 0x1A) : QColor(Qt::white);
    const QString sheet = QStringLiteral(
        "QPushButton { background-color: %1; color: %2; border: none; border-radius: 6px; padding: 4px 12px; }"
        "QPushButton:hover { background-color: %3; }"
        "QPushButton:pressed { background-color: %4; }"
        "QPushButton:disabled { background-color: %5; }")
        .arg(fill.name(), label.name(), fill.lighter(110).name(), fill.darker(115).name(),
             QColor::fromHsvF(fill.hsvHueF(), fill.hsvSaturationF() * 0.4, fill.valueF()).name());
    // Setting a style sheet sends a palette change itself: only a new sheet is applied.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

} // namespace pw
