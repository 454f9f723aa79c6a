/*
 * Runs table-driven tests for three pieces of backpack text. resumeTitle names where resuming a
 * thread leads, from its application name and attachments. relativeTimeText phrases the gap
 * between two instants. ThemedText wraps text to a width and cuts it at a line limit. Each row
 * goes through the code under test, and its name or input is attached to any failure.
 */
#include "views/backpack/RelativeTime.h"
#include "views/backpack/ResumeTitle.h"
#include "views/backpack/ThemedText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pw {
namespace {

FileAttachment file(const QString& name)
{
    // Each attachment gets a fresh id. The reference bytes play no part in the expected titles.
    return FileAttachment{QUuid::createUuid(), name, QByteArray("ref")};
}

LinkAttachment link(const QString& title, const QString& url)
{
    return LinkAttachment{QUuid::createUuid(), title, QUrl(url)};
}

struct TitleCase {
    const char* name;
    std::optional<QString> applicationName;
    QList<ThreadAttachment> attachments;
    QString expected;
};

TEST(ResumeTitle, NamesWhereResumingGoes)
{
    // The rows give the precedence. A non-blank application name other than the app's own name
    // wins. Failing that, a single attachment is opened by name. Anything else, including two
    // attachments, gives plain "Resume". The own-name match is case-sensitive, and a
    // whitespace-only name counts as none.
    const TitleCase cases[] = {
        {"application", QStringLiteral("Text Editor"), {}, QStringLiteral("Resume in Text Editor")},
        {"application wins over one attachment", QStringLiteral("Text Editor"), {file(QStringLiteral("a.txt"))},
         QStringLiteral("Resume in Text Editor")},
        {"own name, one attachment", QStringLiteral("Pocketwisp"), {file(QStringLiteral("Budget.ods"))},
         QStringLiteral("Open Budget.ods")},
        {"own name, nothing else", QStringLiteral("Pocketwisp"), {}, QStringLiteral("Resume")},
        {"own name compared exactly", QStringLiteral("pocketwisp"), {}, QStringLiteral("Resume in pocketwisp")},
        {"no application, one link", std::nullopt, {link(QStringLiteral("Design notes"), QStringLiteral("https://example.org"))},
         QStringLiteral("Open Design notes")},
        {"no application, two attachments", std::nullopt,
         {file(QStringLiteral("a.txt")), file(QStringLiteral("b.txt"))}, QStringLiteral("Resume")},
        {"nothing at all", std::nullopt, {}, QStringLiteral("Resume")},
        {"blank application name", QStringLiteral("  "), {file(QStringLiteral("a.txt"))}, QStringLiteral("Open a.txt")},
    };
    for (const auto& c : cases) {
        Thread thread;
        thread.context.applicationName = c.applicationName;
        thread.attachments = c.attachments;
        EXPECT_EQ(resumeTitle(thread), c.expected) << c.name;
    }
}

TEST(RelativeTime, CountsInTheLargestWholeUnit)
{
    // Counts are cut down, not rounded: 59.9 s gives "59 sec" and 125 s gives "2 min". Under a
    // second is "now", and so is an infinite gap. A negative gap reads as the future, so -120
    // gives "in 2 min".
    const struct {
        double secondsAgo;
        const char* expected;
    } cases[] = {
        {0, "now"},
        {0.6, "now"},
        {12, "12 sec ago"},
        {59.9, "59 sec ago"},
        {60, "1 min ago"},
        {125, "2 min ago"},
        {3599, "59 min ago"},
        {3600, "1 hr ago"},
        {86'399, "23 hr ago"},
        {86'400, "1 day ago"},
        {2 * 86'400 + 5, "2 days ago"},
        {8 * 86'400, "1 wk ago"},
        {45 * 86'400, "1 mo ago"},
        {400 * 86'400, "1 yr ago"},
        {-120, "in 2 min"},
        {INFINITY, "now"},
    };
    const Instant now = Instant::fromReferenceSeconds(800'000'000.0);
    for (const auto& c : cases) {
        // Subtracting the gap puts then before now; a negative gap puts it after.
        const Instant then = now.addingSeconds(-c.secondsAgo);
        EXPECT_EQ(relativeTimeText(then, now), QString::fromUtf8(c.expected)) << c.secondsAgo;
    }
}

TEST(ThemedText, CutsToItsLinesWithAnEllipsis)
{
    const QString words = QStringLiteral("Draft the quarterly report and send the figures to the finance team "
                                         "before Thursday so they can check the totals against the ledger.");
    // An empty expected list checks only the line count and the ending. A lines value that is not
    // positive only asks for more than three lines.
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
        {"long text without a limit", words, 0, 120, {}, -1, false},
        {"line breaks count as lines", QStringLiteral("one\ntwo\nthree\nfour"), 3, 300,
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three…")}, 3, true},
        {"exactly the limit", QStringLiteral("one\ntwo"), 2, 300, {QStringLiteral("one"), QStringLiteral("two")}, 2, false},
    };
    for (const auto& c : cases) {
        // A maxLines of 0 imposes no limit, as the unlimited row shows.
        ThemedText text(c.text, QFont(), std::nullopt, c.maxLines);
        const QStringList lines = text.displayedLines(c.width);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(lines, c.expected) << c.name;
        }
        if (c.lines > 0) {
            EXPECT_EQ(lines.size(), c.lines) << c.name;
        } else {
            EXPECT_GT(lines.size(), 3) << c.name;
        }
        // The last line ends in the ellipsis exactly when text was dropped. Two lines at a limit
        // of two are not cut.
        EXPECT_EQ(lines.last().endsWith(QStringLiteral("…")), c.cut) << c.name;
        for (const QString& line : lines)
            EXPECT_LE(QFontMetricsF(text.font()).horizontalAdvance(line), c.width + 0.5) << c.name << " " << line.toStdString();
        // Height counts whole lines at the font's line spacing, so three lines at a spacing of 17
        // give 51.
        EXPECT_EQ(text.heightForWidth(c.width), lines.size() * QFontMetrics(text.font()).lineSpacing()) << c.name;
    }
}

} // namespace
} // namespace pw
