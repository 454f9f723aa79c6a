/*
 * Extends QLabel in two ways. A theme ink is copied into the palette's text roles. Once
 * setMaxLines is called, the label also does its own line layout: sizeHint, heightForWidth and
 * paintEvent all go through displayedLines at the content width, so the height a layout reserves
 * matches the lines painted.
 */
#include "ThemedLabel.h"

#include "AppearanceEvents.h"
#include "LineCutting.h"

#include <QPainter>

#include <algorithm>

namespace pw {

ThemedLabel::ThemedLabel(const QString& text, std::optional<ThemeColor> ink, QWidget* parent)
    : QLabel(parent)
    , m_ink(ink)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    applyInk();
    // Appearance changes resolve the ink again even when the palette itself stays the same.
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, &ThemedLabel::applyInk);
}

void ThemedLabel::setInk(ThemeColor ink)
{
    m_ink = ink;
    applyInk();
}

void ThemedLabel::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    // Both painting paths read this role: QLabel's own painting and the pen in paintEvent.
    setForegroundRole(highlighted ? QPalette::HighlightedText : QPalette::WindowText);
    update();
}

void ThemedLabel::setMaxLines(int maxLines)
{
    // Negative counts become 0, meaning no cut; height-for-width lets layouts ask for the height
    // at each width.
    m_maxLines = std::max(0, maxLines);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QStringList ThemedLabel::displayedLines(int width) const
{
    // An unset limit counts as 0, so the text comes back uncut.
    return cutToLines(text(), font(), width, m_maxLines.value_or(0));
}

int ThemedLabel::verticalChrome() const
{
    const QMargins margins = contentsMargins();
    return margins.top() + margins.bottom() + 2 * margin();
}

int ThemedLabel::horizontalChrome() const
{
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right() + 2 * margin();
}

QSize ThemedLabel::sizeHint() const
{
    if (!laysOutLines())
        return QLabel::sizeHint();
    // The natural width is the widest unwrapped line, at least 1. So the preferred height covers
    // the text's own lines, capped by maxLines.
    const int width = std::max(1, naturalTextWidth(text(), font()));
    return {width + horizontalChrome(), heightForWidth(width + horizontalChrome())};
}

QSize ThemedLabel::minimumSizeHint() const
{
    if (!laysOutLines())
        return QLabel::minimumSizeHint();
    // Wrapping and cutting let the text give way to its neighbours; one line stays visible.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("…")) + horizontalChrome(), metrics.lineSpacing() + verticalChrome()};
}

bool ThemedLabel::hasHeightForWidth() const
{
    return laysOutLines() || QLabel::hasHeightForWidth();
}

int ThemedLabel::heightForWidth(int width) const
{
    if (!laysOutLines())
        return QLabel::heightForWidth(width);
    // An empty text still reserves one line: three lines at 17 px spacing with 2 px of chrome give
    // 53.
    const auto count = std::max<qsizetype>(1, displayedLines(width - horizontalChrome()).size());
    return static_cast<int>(count) * QFontMetrics(font()).lineSpacing() + verticalChrome();
}

void ThemedLabel::paintEvent(QPaintEvent* event)
{
    if (!laysOutLines()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    // This is the same area heightForWidth measures, so the painted lines are the ones counted.
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    // Only the horizontal alignment is kept; each line is centred vertically in its own row.
    const int horizontal = static_cast<int>(alignment() & Qt::AlignHorizontal_Mask);
    int y = area.top();
    for (const QString& line : displayedLines(area.width())) {
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight),
                         horizontal | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

void ThemedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (isAppearanceChange(event))
        applyInk();
}

void ThemedLabel::applyInk()
{
    // Without an ink, the palette's own text colours stay.
    if (!m_ink)
        return;
    const QColor color = m_ink->resolved();
    // Setting an equal palette sends no new PaletteChange, so this does not loop.
    if (palette().color(QPalette::WindowText) == color && palette().color(QPalette::Text) == color)
        return;
    QPalette inked = palette();
    inked.setColor(QPalette::WindowText, color);
    inked.setColor(QPalette::Text, color);
    setPalette(inked);
}

} // namespace pw
