/*
 * Draws an emphasised push button filled with a theme colour and cuts its label to the width it is
 * given. The full label is kept in m_label, while the button's text holds only what fits. sizeHint
 * asks for the whole label, minimumSizeHint for a six-character stub, and fitLabel cuts the label
 * again after each resize or label change. applyTint rebuilds the style sheet from the resolved
 * colour on appearance, palette and theme changes.
 */
#include "ProminentButton.h"

#include <QEvent>

#include <algorithm>

namespace pw {

namespace {
// The least of a cut label that stays readable.
constexpr int shortestLabelCharacters = 6;
} // namespace

ProminentButton::ProminentButton(const QString& label, ThemeColor tint, QWidget* parent)
    : QPushButton(parent)
    , m_tint(tint)
{
    // May narrow below its label, which is then cut.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The sheet is set before the label, so its padding is already part of what chromeWidth
    // measures when the label is first fitted.
    applyTint();
    setLabel(label);
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, &ProminentButton::applyTint);
}

void ProminentButton::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    setText(label);
    updateGeometry();
    fitLabel();
}

int ProminentButton::chromeWidth() const
{
    // Qt's own hint covers the current text, which may already be cut, so that text's width is
    // taken away to leave only the padding and frame.
    return QPushButton::sizeHint().width() - fontMetrics().horizontalAdvance(text());
}

QSize ProminentButton::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    hint.setWidth(chromeWidth() + fontMetrics().horizontalAdvance(m_label));
    return hint;
}

QSize ProminentButton::minimumSizeHint() const
{
    QSize hint = QPushButton::minimumSizeHint();
    const QString shortest = m_label.left(shortestLabelCharacters) + QStringLiteral("…");
    // A label of six characters or fewer can be narrower than its stub with the ellipsis: "Open"
    // needs less room than "Open…", so the smaller of the two widths is used.
    hint.setWidth(chromeWidth() + std::min(fontMetrics().horizontalAdvance(shortest), fontMetrics().horizontalAdvance(m_label)));
    return hint;
}

void ProminentButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    fitLabel();
}

void ProminentButton::fitLabel()
{
    const QString fitted = fontMetrics().elidedText(m_label, Qt::ElideRight, std::max(0, width() - chromeWidth()));
    // At or above the full label's hint width the label is shown uncut; below it, the label is cut
    // to the width left after the chrome.
    const QString shown = width() >= sizeHint().width() ? m_label : fitted;
    if (shown != text())
        setText(shown);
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
    // Fills above 0.6 lightness get near-black text and darker ones get white. Hover is 10%
    // lighter, pressed is 15% darker, and disabled keeps the hue and value with 40% of the
    // saturation.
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
