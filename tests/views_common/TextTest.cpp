/*
 * Checks the text helpers. cutToLines breaks text at line breaks and at the given width, and stops
 * at a line limit by ending the last kept line with an ellipsis. ThemedLabel uses that same
 * cutting for what it draws and for its height, while keeping the full text. Its ink follows the
 * current appearance. textFont derives every style from the application font's point size on one
 * scale, with an optional floor.
 */
#include "views/common/LineCutting.h"
#include "views/common/TextStyles.h"
#include "views/common/ThemedLabel.h"

#include <QApplication>

#include <algorithm>

#include <gtest/gtest.h>

namespace pw {
namespace {

TEST(LineCutting, CutsToItsLinesWithAnEllipsis)
{
    const QString words = QStringLiteral("Draft the quarterly report and send the figures to the finance team "
                                         "before Thursday so they can check the totals against the ledger.");
    // lines is the exact line count expected. A value of -1 means "no limit", where only more than
    // three lines are required. cut says whether the last line ends with "…".
    const struct {
        const char* name;
        QString text;
        int maxLines;
        int width;
        QStringList expected;   // empty: only the line count and the ending are checked
        int lines;
        bool cut;
    } cases[] = {
        {"short text untouched", QStringLiteral("Call Sam"), 3, 300, {QStringLiteral("Call Sam")}, 1, false},
        {"long text cut at three lines", words, 3, 120, {}, 3, true},
        {"long text cut at one line", words, 1, 120, {}, 1, true},
        {"long text without a limit", words, 0, 120, {}, -1, false},
        {"line breaks count as lines", QStringLiteral("one\ntwo\nthree\nfour"), 3, 300,
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three…")}, 3, true},
        {"Windows line breaks too", QStringLiteral("one\r\ntwo\r\nthree"), 2, 300,
         {QStringLiteral("one"), QStringLiteral("two…")}, 2, true},
        {"exactly the limit", QStringLiteral("one\ntwo"), 2, 300, {QStringLiteral("one"), QStringLiteral("two")}, 2, false},
    };
    // The default font is used both to cut and to measure, so widths agree whatever font the
    // desktop supplies.
    const QFont font;
    for (const auto& c : cases) {
        const QStringList lines = cutToLines(c.text, font, c.width, c.maxLines);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(lines, c.expected) << c.name;
        }
        // With maxLines 0 nothing is cut. The long sentence at 120 wide has to wrap past three
        // lines, which shows that no hidden limit applies.
        if (c.lines > 0) {
            EXPECT_EQ(lines.size(), c.lines) << c.name;
        } else {
            EXPECT_GT(lines.size(), 3) << c.name;
        }
        // The ellipsis appears only when text was dropped. With "one\ntwo" at a limit of 2,
        // nothing is dropped, so no ellipsis.
        EXPECT_EQ(lines.last().endsWith(QStringLiteral("…")), c.cut) << c.name;
        // Half a point of slack allows for fractional advances rounding when a line is fitted.
        for (const QString& line : lines)
            EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), c.width + 0.5) << c.name << " " << line.toStdString();
        // A label laid out with the same limit draws those lines and is as tall as they are.
        ThemedLabel label(c.text);
        label.setFont(font);
        label.setMaxLines(c.maxLines);
        EXPECT_EQ(label.displayedLines(c.width), lines) << c.name;
        EXPECT_TRUE(label.hasHeightForWidth()) << c.name;
        // Height is the number of drawn lines times the font's line spacing. Three cut lines give
        // three spacings, not the height of the full text.
        EXPECT_EQ(label.heightForWidth(c.width), lines.size() * QFontMetrics(font).lineSpacing()) << c.name;
        // The whole text stays the label's, for assistive technology and callers.
        EXPECT_EQ(label.text(), c.text) << c.name;
    }
}

TEST(ThemedLabel, WithoutALimitItIsAnOrdinaryPlainTextLabel)
{
    // The markup and the newline must stay literal, because without a limit the label is plain
    // text and not rich text.
    ThemedLabel label(QStringLiteral("<b>Not bold</b>\nsecond line"));
    EXPECT_FALSE(label.maxLines().has_value());
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    // Height-for-width is reported only once something makes it depend on width: a line limit or
    // word wrap.
    EXPECT_FALSE(label.hasHeightForWidth());
    label.setWordWrap(true);
    EXPECT_TRUE(label.hasHeightForWidth());
}

TEST(ThemedLabel, InkFollowsTheAppearanceAndTheHighlight)
{
    ThemedLabel label(QStringLiteral("Atlas"), PocketwispTheme::primary);
    // Going light, dark, then light again checks that the ink changes back on the second switch
    // and not only on the first.
    for (const Appearance appearance : {Appearance::light, Appearance::dark, Appearance::light}) {
        AppearanceSource::instance().setOverride(appearance);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), PocketwispTheme::primary.resolved(appearance));
    }
    // Highlighting swaps the foreground role instead of the colour, so the palette's
    // highlighted-text colour is used.
    label.setHighlighted(true);
    EXPECT_EQ(label.foregroundRole(), QPalette::HighlightedText);
    label.setHighlighted(false);
    EXPECT_EQ(label.foregroundRole(), QPalette::WindowText);
    // The appearance override is process-wide, so it is cleared for later tests.
    AppearanceSource::instance().setOverride(std::nullopt);
}

TEST(TextStyles, FollowTheDesktopFontInOneScale)
{
    const TextStyle scale[] = {TextStyle::largeTitle, TextStyle::title, TextStyle::title2, TextStyle::title3,
                               TextStyle::body, TextStyle::callout, TextStyle::subheadline, TextStyle::caption};
    // The application font is global, so the desktop font is saved here and restored after the
    // loop.
    const QFont desktop = QApplication::font();
    for (const qreal body : {9.0, 13.0, 20.0}) {
        QFont font = desktop;
        font.setPointSizeF(body);
        QApplication::setFont(font);
        // Worked numbers for a 13 pt body: largeTitle is 26 pt and caption is 13 × 10 / 13 = 10
        // pt. For a 9 pt body, caption is about 6.92 pt.
        EXPECT_DOUBLE_EQ(textFont(TextStyle::body).pointSizeF(), body);
        EXPECT_DOUBLE_EQ(textFont(TextStyle::largeTitle).pointSizeF(), body * 2);
        EXPECT_DOUBLE_EQ(textFont(TextStyle::caption).pointSizeF(), body * 10 / 13);
        for (std::size_t i = 1; i < std::size(scale); ++i) {
            // Each style smaller than the one before, unless held at the readable floor.
            EXPECT_LT(textFont(scale[i]).pointSizeF(), textFont(scale[i - 1]).pointSizeF()) << body << " " << i;
            // Passing readablePointSize as a floor lifts only the styles below it. A style already
            // larger keeps its own size, hence the max.
            const qreal floored = textFont(scale[i], QFont::Normal, readablePointSize).pointSizeF();
            EXPECT_DOUBLE_EQ(floored, std::max(readablePointSize, textFont(scale[i]).pointSizeF())) << body << " " << i;
        }
    }
    QApplication::setFont(desktop);
    EXPECT_EQ(textFont(TextStyle::headline).weight(), QFont::Bold);
    // Headline differs from body only in weight, not in size.
    EXPECT_EQ(textFont(TextStyle::headline).pointSizeF(), textFont(TextStyle::body).pointSizeF());
    EXPECT_EQ(textFont(TextStyle::headline, QFont::Medium).weight(), QFont::Medium);
    EXPECT_EQ(textFont(TextStyle::caption, QFont::DemiBold).weight(), QFont::DemiBold);
}

} // namespace
} // namespace pw
