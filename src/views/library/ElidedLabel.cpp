/*
 * Lays out the text with QTextLayout at a given width, keeps at most the set number of lines and
 * squeezes the rest into an elided last line. heightForWidth, sizeHint and paintEvent all work
 * from the same visibleLines result, so the measured lines and the painted lines agree.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace pw::library {

ElidedLabel::ElidedLabel(QString text, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_maxLines(std::max(1, maxLines))
{
    setAccessibleName(m_text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ElidedLabel::visibleLines(int width) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    QString text = m_text;
    // Hard newlines become line separators, so the layout breaks there.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetrics metrics(font());
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool more = line.textStart() + line.textLength() < text.size();
        // On the last allowed line, if text remains, the whole remainder is joined with spaces and
        // elided to the width. With two lines, for example, the first line is kept as laid out and
        // the second holds everything after it, ending in an ellipsis.
        if (lines.size() == m_maxLines - 1 && more) {
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.append(metrics.elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed());
    }
    layout.endLayout();
    return lines;
}

int ElidedLabel::heightForWidth(int width) const
{
    // Empty text or a zero width still reserves one line.
    const auto count = std::max<qsizetype>(1, visibleLines(width).size());
    return static_cast<int>(count) * QFontMetrics(font()).lineSpacing();
}

QSize ElidedLabel::sizeHint() const
{
    // Prefers the text's single-line width, capped at 240, and asks how tall the text would be at
    // that width.
    const int width = std::min(QFontMetrics(font()).horizontalAdvance(m_text), 240);
    return {width, heightForWidth(std::max(width, 1))};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).lineSpacing()};
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font());
    int y = 0;
    for (const QString& line : visibleLines(width())) {
        painter.drawText(QRect(0, y, width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}

} // namespace pw::library
