/*
 * Tests the library's view-independent rules on plain Thread values: the search predicate, the
 * status filter built on it, the status segment list, the screenshot title fallback and the
 * abbreviated date text. Each test builds threads directly and calls free functions or one static
 * method, so no window, store or event loop is involved. The search table pins which fields take
 * part and how a query is compared: whitespace is trimmed, case is ignored, accents are kept, and
 * the whole query must appear as one substring.
 */
#include "views/library/DateTexts.h"
#include "views/library/ThreadDetailView.h"
#include "views/library/ThreadFilter.h"

#include <gtest/gtest.h>

namespace pw::library {
namespace {

// Fills every field a search could reach. Note, next action, project and application name should
// match. Window title, bundle identifier and attachment name are decoys that must never match.
Thread searchable()
{
    Thread thread;
    thread.id = QUuid::createUuid();
    thread.note = QStringLiteral("Draft the quarterly report");
    thread.nextAction = QStringLiteral("Email Zoë the figures");
    thread.project = QStringLiteral("Atlas");
    thread.context.applicationName = QStringLiteral("Text Editor");
    thread.context.bundleIdentifier = QStringLiteral("org.gnome.TextEditor");
    thread.context.windowTitle = QStringLiteral("Budget.ods");
    thread.attachments.append(FileAttachment{QUuid::createUuid(), QStringLiteral("Invoice.pdf"), {}});
    return thread;
}

// One row of the search table: the raw query as UTF-8 and whether it should match the searchable()
// thread.
struct SearchCase {
    const char* query;
    bool matches;
};

class SearchRule : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchRule, MatchesNoteNextActionProjectAndApplicationOnly)
{
    const SearchCase& c = GetParam();
    // The query is decoded from UTF-8 so "ë" arrives as one character. A fixed English locale
    // keeps case folding from depending on the machine running the test.
    EXPECT_EQ(matchesSearch(searchable(), QString::fromUtf8(c.query), QLocale(QLocale::English)), c.matches)
        << "query: \"" << c.query << "\"";
}

// Empty and whitespace-only queries match everything. "draft report" fails because those words are
// not adjacent in the note, so the query is matched as one substring rather than as separate
// words.
INSTANTIATE_TEST_SUITE_P(Cases, SearchRule, ::testing::Values(
    SearchCase{"", true},
    SearchCase{"   ", true},
    SearchCase{" \n\t ", true},
    SearchCase{"  report\n", true},
    SearchCase{"QUARTERLY Report", true},
    SearchCase{"email zoë", true},
    SearchCase{"ZOË", true},
    SearchCase{"atlas", true},
    SearchCase{"tEXT edit", true},
    SearchCase{"zoe", false},           // accents are not folded
    SearchCase{"budget", false},        // window title
    SearchCase{"invoice", false},       // attachment name
    SearchCase{"gnome", false},         // application ID
    SearchCase{"draft report", false},  // one substring, not words
    SearchCase{"missing", false}));

TEST(SearchRule, AbsentFieldsNeverMatchAndOthersStillDo)
{
    // A thread with only a note. "note" still matches through it, while "Thread" must not come
    // from the absent project, next action or application.
    Thread bare;
    bare.note = QStringLiteral("Only a note");
    EXPECT_TRUE(matchesSearch(bare, QStringLiteral("note")));
    EXPECT_FALSE(matchesSearch(bare, QStringLiteral("Thread")));
}

TEST(ThreadFilter, KeepsOneStatusInTheStoresOrder)
{
    QList<Thread> threads;
    // Appends a thread with a fresh id, so insertion order is the store order the filter must
    // keep.
    const auto add = [&](ThreadStatus status, const QString& note) {
        Thread thread;
        thread.id = QUuid::createUuid();
        thread.status = status;
        thread.note = note;
        threads.append(thread);
    };
    add(ThreadStatus::active, QStringLiteral("b report"));
    // This archived thread also contains "report", so it checks that the status filter applies
    // together with the search.
    add(ThreadStatus::archived, QStringLiteral("report archived"));
    add(ThreadStatus::active, QStringLiteral("a other"));
    add(ThreadStatus::active, QStringLiteral("c report"));

    QStringList notes;
    for (const Thread& thread : filteredThreads(threads, ThreadStatus::active, QStringLiteral("REPORT")))
        notes.append(thread.note);
    // The filter keeps insertion order, "b" before "c", rather than sorting by note. "a other" is
    // dropped by the search, not by the status.
    EXPECT_EQ(notes, (QStringList{QStringLiteral("b report"), QStringLiteral("c report")}));
    // An empty search keeps all three active threads. A status that has no threads gives an empty
    // list rather than failing.
    EXPECT_EQ(filteredThreads(threads, ThreadStatus::active, QString()).size(), 3);
    EXPECT_TRUE(filteredThreads(threads, ThreadStatus::deleted, QString()).isEmpty());
}

TEST(StatusSegments, LabelsAndIconsInSwitchOrder)
{
    QStringList labels;
    QStringList icons;
    for (const StatusSegment& segment : statusSegments()) {
        labels.append(segment.label);
        icons.append(segment.iconName);
    }
    // Labels and icon names are compared as ordered lists, so their order must match the order of
    // the status switch.
    EXPECT_EQ(labels, (QStringList{"Active", "Completed", "Archived", "Recently Deleted"}));
    EXPECT_EQ(icons, (QStringList{"circle.dotted", "checkmark.circle", "archivebox", "trash"}));
}

TEST(ScreenshotTitle, WindowTitleElseCapturedScreenshot)
{
    // A whitespace-only window title falls back the same way as an absent one.
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {QStringLiteral("Budget.ods - LibreOffice Calc"), QStringLiteral("Budget.ods - LibreOffice Calc")},
        {std::nullopt, QStringLiteral("Captured screenshot")},
        {QStringLiteral("  "), QStringLiteral("Captured screenshot")},
    };
    for (const auto& [windowTitle, expected] : cases) {
        Thread thread;
        thread.context.windowTitle = windowTitle;
        EXPECT_EQ(ThreadDetailView::screenshotTitle(thread), expected);
    }
}

// Checks only a prefix and a fragment, so the locale's separator between date and time may vary.
// The minute stays zero-padded ("9:05"), and 4 March 2025 is a Tuesday, so a weekday would show up
// if it were included.
TEST(AbbreviatedDate, ShortMonthNoWeekday)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime moment(QDate(2025, 3, 4), QTime(9, 5));
    const QString text = abbreviatedDateTime(Instant::fromDateTime(moment), english);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Mar 4, 2025"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("9:05"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Tuesday"))) << text.toStdString();
}

} // namespace
} // namespace pw::library
