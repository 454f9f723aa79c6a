/*
 * Lays out read-only text with QTextLayout, wrapping at word boundaries (or anywhere when a word
 * is too long) and cutting at maxLines with an ellipsis. displayedLines feeds both heightForWidth
 * and paintEvent, so the height a layout grants matches the lines drawn at that width. Hard line
 * breaks become Unicode line separators before layout. The colour is resolved at each paint, and
 * appearance changes trigger a repaint.
 */
#include "ThemedText.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pw {

namespace {

const QString ellipsis = QStringLiteral("…");

// Line breaks in the text become the separators QTextLayout breaks lines at.
QString layoutText(const QString& text)
{
    QString prepared = text;
    // CRLF is collapsed first, so a Windows line break becomes one separator rather than two.
    prepared.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return prepared;
}

QString withoutTrailingSpace(QString line)
{
    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator))
        line.chop(1);
    return line;
}

// The last visible line with the ellipsis appended, shortened until both fit.
QString elidedLine(QString line, const QFontMetricsF& metrics, qreal width)
{
    line = withoutTrailingSpace(std::move(line));
    while (!line.isEmpty() && metrics.horizontalAdvance(line + ellipsis) > width) {
        // A trailing low surrogate means the last character is a surrogate pair, so both halves
        // are removed together and no half character is left behind.
        line.chop(line.size() >= 2 && line.back().isLowSurrogate() ? 2 : 1);
        line = withoutTrailingSpace(std::move(line));
    }
    return line + ellipsis;
}

// The palette's text colour, unless it was made for the other appearance (the appearance
// can be fixed regardless of the desktop): then plain ink that reads on that appearance.
QColor defaultInk(const QPalette& palette)
{
    const QColor ink = palette.color(QPalette::WindowText);
    const bool dark = AppearanceSource::instance().current() == Appearance::dark;
    const bool inkIsLight = ink.lightnessF() > 0.5;
    if (dark && !inkIsLight)
        return QColor(0xF2, 0xEF, 0xEA);
    if (!dark && inkIsLight)
        return QColor(0x1C, 0x1B, 0x1A);
    return ink;
}

} // namespace

ThemedText::ThemedText(QString text, QFont font, std::optional<ThemeColor> color, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_maxLines(maxLines)
{
    setFont(font);
    setText(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void ThemedText::setText(const QString& text)
{
    // An unchanged text returns early and so avoids a relayout and repaint.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ThemedText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QStringList ThemedText::displayedLines(int width) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QString text = layoutText(m_text);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    bool cut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The loop creates one line past the limit: if that further line exists, the text did not
        // fit. With maxLines 2 and text that wraps to three lines, two lines are kept and the
        // second one gets the ellipsis.
        if (m_maxLines > 0 && lines.size() == m_maxLines) {
            cut = true;
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (cut)
        lines.back() = elidedLine(lines.back(), QFontMetricsF(font()), width);
    // Wrapping leaves the breaking space at the end of a line; trimming it keeps alignment and
    // measurement tight.
    for (auto& line : lines)
        line = withoutTrailingSpace(line);
    return lines;
}

int ThemedText::naturalWidth() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    // The natural width is the widest hard line with no wrapping, rounded up to whole pixels.
    for (const QString& line : layoutText(m_text).split(QChar::LineSeparator))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return static_cast<int>(std::ceil(widest));
}

int ThemedText::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    // At least one line is counted, so empty text still takes a line's height.
    const auto count = std::max<qsizetype>(1, displayedLines(width).size());
    return static_cast<int>(count) * metrics.lineSpacing();
}

QSize ThemedText::sizeHint() const
{
    // The floor of 1 keeps the width hint positive when the text is empty.
    const int width = std::max(1, naturalWidth());
    return {width, heightForWidth(width)};
}

QSize ThemedText::minimumSizeHint() const
{
    // Wrapping and cutting let the text give way to its neighbours; one line stays visible.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(ellipsis), metrics.lineSpacing()};
}

void ThemedText::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color ? m_color->resolved() : defaultInk(palette()));
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    int y = 0;
    for (const QString& line : displayedLines(width())) {
        const QRect row(0, y, width(), lineHeight);
        // TextSingleLine stops drawText from breaking an already laid-out line again. Each row is
        // one line spacing tall with its text centred vertically.
        painter.drawText(row, static_cast<int>(m_alignment | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

void ThemedText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // A new font changes every measurement, so the layout is asked to fetch the hints again.
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace pw
