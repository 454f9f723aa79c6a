#include "ProminentButton.h"

#include "AppearanceEvents.h"

#include <algorithm>

namespace pw {

namespace {

// The least of a cut label that stays readable.
constexpr int shortestLabelCharacters = 6;

QString css(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// The box around the label, and how keyboard focus shows on it: a ring in the same outer size.
struct Box {
    QString border;
    QString padding;
    QString focus;
};

Box boxFor(ProminentButton::ControlSize size)
{
    switch (size) {
    case ProminentButton::ControlSize::small:
        // Borderless in a card; the ring takes its width from the padding.
        return {QStringLiteral("none"), QStringLiteral("4px 12px"), QStringLiteral("border: 2px solid %1; padding: 2px 10px;")};
    case ProminentButton::ControlSize::regular:
        return {QStringLiteral("2px solid transparent"), QStringLiteral("3px 14px"), QStringLiteral("border-color: %1;")};
    case ProminentButton::ControlSize::large:
        return {QStringLiteral("2px solid transparent"), QStringLiteral("4px 16px"), QStringLiteral("border-color: %1;")};
    }
    return boxFor(ProminentButton::ControlSize::regular);
}

} // namespace

ProminentButton::ProminentButton(const QString& label, QWidget* parent)
    : QPushButton(parent)
{
    // May narrow below its label, which is then cut.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    // Cut, if need be, once the layout has given the button its width for the new label.
    QMetaObject::invokeMethod(this, &ProminentButton::fitLabel, Qt::QueuedConnection);
}

void ProminentButton::setTint(ThemeColor tint)
{
    m_tint = tint;
    applyTint();
}

void ProminentButton::setControlSize(ControlSize size)
{
    m_size = size;
    applyTint();
    updateGeometry();
}

int ProminentButton::chromeWidth() const
{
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
    const QString shown = width() >= sizeHint().width() ? m_label : fitted;
    if (shown != text())
        setText(shown);
}

void ProminentButton::changeEvent(QEvent* event)
{
    if (isAppearanceChange(event))
        applyTint();
    QPushButton::changeEvent(event);
}

void ProminentButton::applyTint()
{
    const QColor fill = m_tint.resolved();
    // A pale fill (the dark appearance's) reads better with dark text.
    const QColor ink = fill.lightnessF() > 0.6 ? QColor(0x1C, 0x1B, 0x1A) : QColor(Qt::white);
    QColor faded = fill;
    faded.setAlphaF(0.4);
    QColor fadedInk = ink;
    fadedInk.setAlphaF(0.6);
    const Box box = boxFor(m_size);
    const QString sheet =
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: %3; border-radius: 6px; padding: %4; }"
                       "QPushButton:hover { background-color: %5; }"
                       "QPushButton:pressed { background-color: %6; }")
            .arg(css(fill), css(ink), box.border, box.padding, css(fill.lighter(110)), css(fill.darker(115)))
        + QStringLiteral("QPushButton:focus { %1 }").arg(box.focus.arg(css(fill.darker(140))))
        + QStringLiteral("QPushButton:disabled { background-color: %1; color: %2; }").arg(css(faded), css(fadedInk));
    // Setting a style sheet sends a palette change itself: only a new sheet is applied.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

} // namespace pw
