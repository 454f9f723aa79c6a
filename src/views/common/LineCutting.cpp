#include "LineCutting.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pw {

namespace {

const QString ellipsis = QStringLiteral("…");
// Wide enough that only the text's own line breaks end a line.
constexpr qreal unboundedWidth = 1.0e6;

// Line breaks in the text become the separators QTextLayout breaks lines at.
QString layoutText(const QString& text)
{
    QString prepared = text;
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
        line.chop(line.size() >= 2 && line.back().isLowSurrogate() ? 2 : 1);
        line = withoutTrailingSpace(std::move(line));
    }
    return line + ellipsis;
}

} // namespace

QStringList cutToLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    const QString prepared = layoutText(text);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    bool cut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (maxLines > 0 && lines.size() == maxLines) {
            cut = true;
            break;
        }
        lines.append(prepared.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (cut)
        lines.back() = elidedLine(lines.back(), QFontMetricsF(font), width);
    for (auto& line : lines)
        line = withoutTrailingSpace(line);
    return lines;
}

int naturalTextWidth(const QString& text, const QFont& font)
{
    // Measured by the layout that later breaks the lines: the font metrics' advance can fall
    // short of it by a pixel (a glyph's overhang), and a label given that width would wrap
    // its last word away.
    QTextLayout layout(layoutText(text), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(unboundedWidth);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(widest));
}

} // namespace pw
