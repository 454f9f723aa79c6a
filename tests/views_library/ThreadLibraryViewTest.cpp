/*
 * Widget tests for the library window as a whole: the sidebar's search field and status picker,
 * the thread list and its placeholder, selection rules, reopening, and the error alert. Tests seed
 * threads with addThread, load the store and open the view. They then drive it with pickStatus,
 * typed search text and mouse clicks, comparing listedThreadIds, the list widget and the detail
 * pane. A recurring rule is that the selection is held apart from the list. A selected thread
 * stays in the detail when a search or a status change in the store removes its row, while picking
 * another status clears the selection.
 */
#include "LibraryFixture.h"

#include "views/library/ThreadRow.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace pw::test {
namespace {

class ThreadLibraryViewTest : public LibraryFixture {
protected:
    // The thread list widget, found by its object name.
    [[nodiscard]] QListWidget* list() const { return view->findChild<QListWidget*>(QStringLiteral("threadList")); }
    // Reads the list's highlighted row through its Qt::UserRole thread id. It returns nullopt when
    // no row is selected, which can differ from view->selection() while a search hides the
    // selected thread.
    [[nodiscard]] std::optional<QUuid> highlightedRow() const
    {
        const auto selected = list()->selectedItems();
        if (selected.isEmpty())
            return std::nullopt;
        return selected.first()->data(Qt::UserRole).value<QUuid>();
    }
    // Clears the field, then types one key at a time, so the view reacts to each edit as it would
    // to a user.
    void typeSearch(const QString& text) const
    {
        auto* field = view->findChild<QLineEdit*>(QStringLiteral("librarySearchField"));
        field->clear();
        QTest::keyClicks(field, text);
    }
};

TEST_F(ThreadLibraryViewTest, SidebarHasItsControlsAndWidth)
{
    load();
    open();
    auto* field = view->findChild<QLineEdit*>(QStringLiteral("librarySearchField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search notes, projects, and apps"));
    ASSERT_NE(statusPicker(), nullptr);
    EXPECT_EQ(statusPicker()->accessibleName(), QStringLiteral("Thread status"));
    QStringList segments;
    for (const auto* segment : statusPicker()->findChildren<QToolButton*>())
        segments.append(segment->accessibleName());
    EXPECT_EQ(segments, (QStringList{"Active", "Completed", "Archived", "Recently Deleted"}));
    EXPECT_TRUE(statusPicker()->segment(ThreadStatus::active)->isChecked());
    const QWidget* sidebar = view->findChild<QWidget*>(QStringLiteral("librarySidebar"));
    // The sidebar must be at least 300 pixels wide, both as its minimum and as its laid-out width.
    EXPECT_GE(sidebar->minimumWidth(), 300);
    EXPECT_GE(sidebar->width(), 300);
}

// The list and its placeholder for each status and search, over one store.
TEST_F(ThreadLibraryViewTest, StatusAndSearchFilterTheList)
{
    const Thread report = addThread(ThreadStatus::active, 3000, QStringLiteral("Quarterly report"));
    const Thread call = addThread(ThreadStatus::active, 2000, QStringLiteral("Call the bank"));
    const Thread done = addThread(ThreadStatus::completed, 2500, QStringLiteral("Report sent"));
    load();
    open();

    struct Case {
        ThreadStatus status;
        QString search;
        QList<QUuid> listed;
        QString placeholder;
        QString icon;
    };
    // " REPORT " shows that search text is trimmed and case is ignored. A whitespace-only search
    // lists everything when threads exist, but on an empty status it shows "No matches" rather
    // than "No archived threads". The placeholder therefore depends on whether any search text was
    // typed, while filtering uses the trimmed text.
    const std::vector<Case> cases{
        {ThreadStatus::active, "", {report.id, call.id}, "", ""},
        {ThreadStatus::active, " REPORT ", {report.id}, "", ""},
        {ThreadStatus::completed, "", {done.id}, "", ""},
        {ThreadStatus::completed, "report", {done.id}, "", ""},
        {ThreadStatus::archived, "", {}, "No archived threads", "backpack"},
        {ThreadStatus::deleted, "", {}, "No deleted threads", "backpack"},
        {ThreadStatus::archived, "   ", {}, "No matches", "magnifyingglass"},
        {ThreadStatus::active, "   ", {report.id, call.id}, "", ""},
        {ThreadStatus::active, "zebra", {}, "No matches", "magnifyingglass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toText(c.status).toStdString() + " / \"" + c.search.toStdString() + "\"");
        pickStatus(c.status);
        typeSearch(c.search);
        EXPECT_EQ(view->status(), c.status);
        EXPECT_EQ(view->listedThreadIds(), c.listed);
        EXPECT_EQ(list()->count(), c.listed.size());
        // The placeholder shows exactly when the list is empty. Its title and icon are checked
        // only in that case.
        EXPECT_EQ(listPlaceholderShown(), c.listed.isEmpty());
        if (c.listed.isEmpty()) {
            EXPECT_EQ(listPlaceholder()->title(), c.placeholder);
            EXPECT_EQ(listPlaceholder()->iconName(), c.icon);
        }
    }
}

TEST_F(ThreadLibraryViewTest, RowsFollowTheStoreOrderAndShowTheirParts)
{
    Thread withProject = addThread(ThreadStatus::active, 1000, QStringLiteral("First"));
    withProject.project = QStringLiteral("Atlas");
    withProject.context.applicationName = QStringLiteral("Text Editor");
    withProject.nextAction = QStringLiteral("Send it");
    Thread withApp = addThread(ThreadStatus::active, 3000, QStringLiteral("Second"));
    withApp.context.applicationName = QStringLiteral("Text Editor");
    const Thread bare = addThread(ThreadStatus::active, 2000, QStringLiteral("Third"));
    // The fields were changed on copies, so the seed is replaced to store the edited threads.
    seeded = {withProject, withApp, bare};
    load();
    open();

    // The list order is withApp, bare, withProject, following the second argument of addThread
    // from highest to lowest (3000, 2000, 1000) rather than the seeding order.
    EXPECT_EQ(view->listedThreadIds(), (QList<QUuid>{withApp.id, bare.id, withProject.id}));
    const std::vector<std::pair<QString, bool>> expected{
        {QStringLiteral("Text Editor"), false}, {QStringLiteral("Thread"), false}, {QStringLiteral("Atlas"), true}};
    for (int index = 0; index < list()->count(); ++index) {
        auto* row = qobject_cast<ThreadRow*>(list()->itemWidget(list()->item(index)));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(ThreadRow::headingText(row->thread()), expected[index].first);
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("rowNextAction")) != nullptr, expected[index].second);
        EXPECT_TRUE(row->accessibleText().contains(row->thread().note));
        EXPECT_GT(list()->item(index)->sizeHint().height(), 0);
    }

    // A new thread goes in front, as the store puts it.
    ThreadDraft draft;
    draft.note = QStringLiteral("Newest");
    // Creates a thread through the store. The list must update from the store without reopening
    // the view.
    ASSERT_TRUE(await(state->createThread(draft)).ok());
    ASSERT_EQ(view->listedThreadIds().size(), 4);
    EXPECT_EQ(view->listedThreadIds().first(), state->threads().first().id);
}

TEST_F(ThreadLibraryViewTest, InitialSelection)
{
    const Thread first = addThread(ThreadStatus::active, 3000);
    addThread(ThreadStatus::active, 2000);
    const Thread archived = addThread(ThreadStatus::archived, 2500);
    load();

    struct Case {
        const char* name;
        std::optional<QUuid> requested;
        ThreadStatus status;
        std::optional<QUuid> shown;
    };
    const QUuid missing = QUuid::createUuid();
    const std::vector<Case> cases{
        {"none selects the first active thread", std::nullopt, ThreadStatus::active, first.id},
        {"an archived thread switches to Archived", archived.id, ThreadStatus::archived, archived.id},
        {"a missing thread shows nothing", missing, ThreadStatus::active, std::nullopt},
    };
    // Each case reopens the view through the fixture's open with a different requested thread.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.requested);
        EXPECT_EQ(view->status(), c.status);
        EXPECT_TRUE(statusPicker()->segment(c.status)->isChecked());
        EXPECT_EQ(highlightedRow(), c.shown);
        // The detail exists exactly when a thread is shown, and the placeholder covers the other
        // case.
        ASSERT_EQ(detail() != nullptr, c.shown.has_value());
        if (c.shown) {
            EXPECT_EQ(detail()->property("threadId").value<QUuid>(), *c.shown);
        }
        EXPECT_EQ(detailPlaceholderShown(), !c.shown);
    }
    // The missing thread stays the selection, so nothing else is picked for it.
    EXPECT_EQ(view->selection(), missing);
}

TEST_F(ThreadLibraryViewTest, EmptyStoreShowsPlaceholders)
{
    load();
    open();
    EXPECT_FALSE(view->selection());
    EXPECT_TRUE(listPlaceholderShown());
    // With no threads, the Active placeholder names the status rather than reporting no matches.
    EXPECT_EQ(listPlaceholder()->title(), QStringLiteral("No active threads"));
    EXPECT_TRUE(detailPlaceholderShown());
}

TEST_F(ThreadLibraryViewTest, ClickingARowShowsItAndSwitchingStatusClearsIt)
{
    addThread(ThreadStatus::active, 3000);
    const Thread second = addThread(ThreadStatus::active, 2000);
    load();
    open();
    // The list must be laid out and exposed for visualItemRect to give a point that the mouse
    // click can hit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    const QRect rect = list()->visualItemRect(list()->item(1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(view->selection(), second.id);
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->thread().id, second.id);

    // Picking another status clears the selection and returns the detail to its placeholder.
    pickStatus(ThreadStatus::completed);
    EXPECT_FALSE(view->selection());
    EXPECT_TRUE(detailPlaceholderShown());
    EXPECT_EQ(detail(), nullptr);

    // Coming back does not bring the old selection back either.
    pickStatus(ThreadStatus::active);
    EXPECT_FALSE(view->selection());
    EXPECT_FALSE(highlightedRow());
}

TEST_F(ThreadLibraryViewTest, SearchKeepsASelectionThatNoLongerMatches)
{
    const Thread report = addThread(ThreadStatus::active, 3000, QStringLiteral("Quarterly report"));
    addThread(ThreadStatus::active, 2000, QStringLiteral("Call the bank"));
    load();
    open();
    ASSERT_EQ(view->selection(), report.id);

    // "bank" hides the selected report row but keeps the selection. The detail still shows the
    // report while no row is highlighted.
    typeSearch(QStringLiteral("bank"));
    EXPECT_EQ(view->listedThreadIds().size(), 1);
    EXPECT_EQ(view->selection(), report.id);
    EXPECT_FALSE(highlightedRow());
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->thread().id, report.id);

    // Clearing the search brings the row back and highlights it again from the kept selection.
    typeSearch(QString());
    EXPECT_EQ(highlightedRow(), report.id);
}

TEST_F(ThreadLibraryViewTest, ThreadThatLeavesTheListStaysSelectedWithItsNewActions)
{
    const Thread thread = addThread(ThreadStatus::active, 3000);
    load();
    open();
    ASSERT_EQ(menuEntries(), (QStringList{"Archive", "Complete", "Move to Recently Deleted"}));

    // Archiving changes the store, not the picked status. The list stays on Active and so becomes
    // empty.
    menuAction(QStringLiteral("archiveButton"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return stored(thread.id)->status == ThreadStatus::archived; }));

    EXPECT_TRUE(view->listedThreadIds().isEmpty());
    EXPECT_EQ(view->status(), ThreadStatus::active);
    EXPECT_EQ(view->selection(), thread.id);
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->thread().status, ThreadStatus::archived);
    // The detail redraws for the archived status: only trashing remains, and the action row is
    // gone.
    EXPECT_EQ(menuEntries(), (QStringList{"Move to Recently Deleted"}));
    EXPECT_EQ(inDetail<QPushButton>(QStringLiteral("resumeButton")), nullptr);
}

TEST_F(ThreadLibraryViewTest, ReopeningKeepsTheUsersChoices)
{
    const Thread archived = addThread(ThreadStatus::archived, 3000);
    const Thread active = addThread(ThreadStatus::active, 2000);
    load();
    open(archived.id);
    ASSERT_EQ(view->status(), ThreadStatus::archived);

    // Picking Active clears the selection before the window is hidden.
    pickStatus(ThreadStatus::active);
    typeSearch(QStringLiteral("note"));
    view->hide();
    view->show();
    EXPECT_EQ(view->status(), ThreadStatus::active);
    EXPECT_EQ(view->searchText(), QStringLiteral("note"));
    // Shown again without a selection: the first listed thread.
    EXPECT_EQ(view->selection(), active.id);
}

// Errors from any source reach the window's alert; OK clears them, and one cleared
// elsewhere takes the alert away.
TEST_F(ThreadLibraryViewTest, ErrorAlertShowsAndClearsTheMessage)
{
    load();
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    state->setErrorMessage(QStringLiteral("The record could not be written."));
    QMessageBox* alert = waitForBox(QStringLiteral("errorAlert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Pocketwisp"));
    EXPECT_EQ(alert->text(), QStringLiteral("The record could not be written."));
    ASSERT_EQ(alert->buttons().size(), 1);
    boxButton(alert, QStringLiteral("OK"))->click();
    EXPECT_FALSE(state->errorMessage());
    // After OK the box closes asynchronously, so this waits until no alert child remains.
    EXPECT_TRUE(waitUntil([&] { return !view->findChild<QMessageBox*>(QStringLiteral("errorAlert")); }));

    state->setErrorMessage(QStringLiteral("Another failure."));
    ASSERT_NE(waitForBox(QStringLiteral("errorAlert")), nullptr);
    // Clearing the message elsewhere, with no click, also takes the open alert away.
    state->setErrorMessage(std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return !view->findChild<QMessageBox*>(QStringLiteral("errorAlert")); }));
}

TEST_F(ThreadLibraryViewTest, ErrorRaisedWhileHiddenShowsOnceShown)
{
    load();
    open();
    view->hide();
    state->setErrorMessage(QStringLiteral("Pending failure."));
    // While the window is hidden, no alert is created for the error.
    EXPECT_EQ(view->findChild<QMessageBox*>(QStringLiteral("errorAlert")), nullptr);
    view->show();
    // Showing the window again brings up the error that is still pending in the store.
    QMessageBox* alert = waitForBox(QStringLiteral("errorAlert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Pending failure."));
}

} // namespace
} // namespace pw::test
