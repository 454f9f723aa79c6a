/*
 * Widget tests for the thread detail pane inside the library window, built on LibraryFixture's
 * seeded repository, store and view. Each test seeds one thread through openOn, finds controls by
 * object name and triggers menu actions or clicks buttons. It then polls with waitUntil until the
 * store or the repository reflects the change, because store updates arrive asynchronously.
 * Parameterized tables cover three things: which actions each status offers, which stored status
 * each control produces, and which resume or attachment failures reach the window's alert. Further
 * tests cover the delete confirmation dialog, the sections of a full thread, the context section
 * rule, resume success, missing services and screenshot loading.
 */
#include "LibraryFixture.h"

#include "services/resume/AttachmentError.h"
#include "services/resume/ResumeError.h"
#include "support/PngBytes.h"
#include "views/common/IconLabel.h"

#include <QLabel>
#include <QTest>

namespace pw::test {
namespace {

// Adds helpers that open the library straight onto one thread and look up detail controls by
// object name.
class ThreadDetailViewTest : public LibraryFixture {
protected:
    // Opens the library on one thread of any status.
    void openOn(const Thread& thread, ReturnServices services = {})
    {
        // Replaces the seed so the repository holds only this thread. Then it loads the store and
        // opens the view selected on it.
        seeded = {thread};
        load();
        open(thread.id, services);
        ASSERT_NE(detail(), nullptr);
        ASSERT_EQ(detail()->thread().id, thread.id);
    }
    // Returns null when the detail did not build that control. The status tests count on this to
    // see which buttons exist.
    [[nodiscard]] QPushButton* button(const QString& name) const { return inDetail<QPushButton>(name); }
    [[nodiscard]] static QByteArray png(QSize size) { return test::pngBytes(size); }
    [[nodiscard]] static LinkAttachment link(const QString& url)
    {
        // A link with no title and a fresh id. Tests that need several attachments call it more
        // than once.
        return LinkAttachment{QUuid::createUuid(), std::nullopt, QUrl(url)};
    }
};

// Expected entries of the detail's menu, as ordered texts, and whether the Resume and Complete
// action row is built.
struct StatusCase {
    ThreadStatus status;
    QStringList menu;
    bool actionRow;
};

class DetailActionsByStatus : public ThreadDetailViewTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(DetailActionsByStatus, MenuAndActionRowFollowTheStatus)
{
    const StatusCase& c = GetParam();
    Thread thread = makeThread(c.status, 1000);
    // Deleted threads also carry a deletion time, set to the fixture's now.
    if (c.status == ThreadStatus::deleted)
        thread.deletedAt = now;
    openOn(thread);
    EXPECT_EQ(menuEntries(), c.menu);
    // Both action-row buttons are looked up by name. Their presence must follow the status, and
    // only active threads have them.
    EXPECT_EQ(button(QStringLiteral("resumeButton")) != nullptr, c.actionRow);
    EXPECT_EQ(button(QStringLiteral("completeButton")) != nullptr, c.actionRow);
    EXPECT_EQ(view->status(), c.status);
}

// Active threads offer three menu entries. Completed and archived threads can only be trashed, and
// deleted ones can be restored or deleted at once.
INSTANTIATE_TEST_SUITE_P(Statuses, DetailActionsByStatus, ::testing::Values(
    StatusCase{ThreadStatus::active, {"Archive", "Complete", "Move to Recently Deleted"}, true},
    StatusCase{ThreadStatus::completed, {"Move to Recently Deleted"}, false},
    StatusCase{ThreadStatus::archived, {"Move to Recently Deleted"}, false},
    StatusCase{ThreadStatus::deleted, {"Restore", "Delete Immediately"}, false}));

// One store action: the starting status, the control to use, and the status the stored record must
// reach. The name becomes the test suffix.
struct EffectCase {
    const char* name;
    ThreadStatus from;
    QString control;  // a menu entry's or a button's object name
    ThreadStatus to;
};

class DetailStoreActions : public ThreadDetailViewTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(DetailStoreActions, EachControlChangesTheStoredStatus)
{
    const EffectCase& c = GetParam();
    Thread thread = makeThread(c.from, 1000);
    if (c.from == ThreadStatus::deleted)
        thread.deletedAt = now;
    openOn(thread);
    // The control name is tried first as a menu action and only then as a button in the detail.
    // This lets one table mix both, e.g. "completeAction" from the menu and "completeButton" from
    // the action row.
    if (QAction* action = menuAction(c.control))
        action->trigger();
    else
        button(c.control)->click();
    // The store writes asynchronously, so this polls until the record changes before the detail is
    // checked.
    ASSERT_TRUE(waitUntil([&] { return stored(thread.id)->status == c.to; }));
    // The detail redraws for the new status and keeps the thread.
    EXPECT_TRUE(waitUntil([&] { return detail() && detail()->thread().status == c.to; }));
    // The selection stays on the thread even when its new status no longer matches the status the
    // list shows.
    EXPECT_EQ(view->selection(), thread.id);
}

INSTANTIATE_TEST_SUITE_P(Controls, DetailStoreActions, ::testing::Values(
    EffectCase{"archive", ThreadStatus::active, "archiveButton", ThreadStatus::archived},
    EffectCase{"completeFromMenu", ThreadStatus::active, "completeAction", ThreadStatus::completed},
    EffectCase{"markComplete", ThreadStatus::active, "completeButton", ThreadStatus::completed},
    EffectCase{"trashActive", ThreadStatus::active, "trashButton", ThreadStatus::deleted},
    EffectCase{"trashArchived", ThreadStatus::archived, "trashButton", ThreadStatus::deleted},
    EffectCase{"restore", ThreadStatus::deleted, "restoreButton", ThreadStatus::active}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThreadDetailViewTest, DeleteImmediatelyAsksFirst)
{
    Thread thread = makeThread(ThreadStatus::deleted, 1000);
    thread.deletedAt = now;
    openOn(thread);
    // The window must be exposed before the confirmation box can be shown and found by waitForBox.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    // Cancel keeps the record.
    menuAction(QStringLiteral("deleteButton"))->trigger();
    QMessageBox* box = waitForBox(QStringLiteral("deleteConfirmation"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(detail()->isConfirmingDelete());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Delete this thread immediately?"));
    EXPECT_EQ(box->text(), QStringLiteral(
        "This removes the encrypted local record without waiting 30 days. It cannot be undone."));
    ASSERT_EQ(box->buttons().size(), 2);
    ASSERT_NE(boxButton(box, QStringLiteral("Delete Immediately")), nullptr);
    EXPECT_EQ(box->buttonRole(boxButton(box, QStringLiteral("Delete Immediately"))), QMessageBox::DestructiveRole);
    // Spinning the event loop lets any queued delete run. A record still present afterwards shows
    // that opening the box deleted nothing.
    spinFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(stored(thread.id).has_value());
    boxButton(box, QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(detail()->isConfirmingDelete());
    spinFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(stored(thread.id).has_value());
    // Checks the backing repository as well as the store, so a record dropped only from memory
    // would not pass.
    EXPECT_TRUE(repository->records.contains(thread.id));

    // Dismissing the dialog keeps it too.
    menuAction(QStringLiteral("deleteButton"))->trigger();
    box = waitForBox(QStringLiteral("deleteConfirmation"));
    ASSERT_NE(box, nullptr);
    // Escape dismisses the box without choosing its destructive button.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(detail()->isConfirmingDelete());
    spinFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(stored(thread.id).has_value());

    // The dialog's own button deletes, and the detail falls back to its placeholder.
    menuAction(QStringLiteral("deleteButton"))->trigger();
    box = waitForBox(QStringLiteral("deleteConfirmation"));
    ASSERT_NE(box, nullptr);
    boxButton(box, QStringLiteral("Delete Immediately"))->click();
    // The delete runs asynchronously after the click, so this waits for the record to disappear
    // from the store.
    ASSERT_TRUE(waitUntil([&] { return !stored(thread.id); }));
    EXPECT_FALSE(repository->records.contains(thread.id));
    // With its thread gone, the detail widget is destroyed and the pane shows its placeholder.
    EXPECT_EQ(detail(), nullptr);
    EXPECT_TRUE(detailPlaceholderShown());
}

// Fills project, next action, application, window title and two attachments of different kinds, so
// every optional section is built.
TEST_F(ThreadDetailViewTest, ShowsEverySectionOfAFullThread)
{
    Thread thread = makeThread(ThreadStatus::active, 1000, QStringLiteral("Half-way through the review"));
    thread.project = QStringLiteral("Atlas");
    thread.nextAction = QStringLiteral("Reply to Kim");
    thread.context.applicationName = QStringLiteral("Text Editor");
    thread.context.windowTitle = QStringLiteral("review.md");
    thread.attachments = {FileAttachment{QUuid::createUuid(), QStringLiteral("notes.txt"), {}},
                          link(QStringLiteral("https://example.org/review"))};
    openOn(thread);

    // The project is shown upper-cased: "Atlas" becomes "ATLAS".
    EXPECT_EQ(inDetail<QLabel>(QStringLiteral("detailProject"))->text(), QStringLiteral("ATLAS"));
    EXPECT_FALSE(inDetail<QLabel>(QStringLiteral("detailCreatedAt"))->text().isEmpty());
    EXPECT_EQ(inDetail<QLabel>(QStringLiteral("detailNote"))->text(), thread.note);
    EXPECT_EQ(inDetail<IconLabel>(QStringLiteral("detailNextAction"))->text(), QStringLiteral("Reply to Kim"));
    EXPECT_EQ(inDetail<IconLabel>(QStringLiteral("contextApplication"))->text(), QStringLiteral("Text Editor"));
    EXPECT_EQ(inDetail<IconLabel>(QStringLiteral("contextWindowTitle"))->text(), QStringLiteral("review.md"));
    // One open button per attachment, in attachment order. Each carries its attachment's id as the
    // "attachmentId" property, which is how a click finds what to open.
    const auto opens = detail()->findChildren<QPushButton*>(QStringLiteral("openAttachmentButton"));
    ASSERT_EQ(opens.size(), 2);
    EXPECT_EQ(opens[0]->property("attachmentId").value<QUuid>(), thread.attachments[0].id());
    EXPECT_EQ(opens[1]->property("attachmentId").value<QUuid>(), thread.attachments[1].id());
    // The resume button names the application the thread came from.
    EXPECT_EQ(button(QStringLiteral("resumeButton"))->text(), QStringLiteral("Resume in Text Editor"));
    EXPECT_EQ(button(QStringLiteral("completeButton"))->text(), QStringLiteral("Mark Complete"));
}

// The context section appears only with an application name or at least one attachment. A window
// title alone does not bring it.
TEST_F(ThreadDetailViewTest, ContextSectionNeedsAnApplicationOrAnAttachment)
{
    struct Case {
        const char* name;
        std::optional<QString> application;
        std::optional<QString> window;
        int attachments;
        bool shown;
    };
    const std::vector<Case> cases{
        {"window title only", std::nullopt, QStringLiteral("review.md"), 0, false},
        {"nothing", std::nullopt, std::nullopt, 0, false},
        {"application", QStringLiteral("Text Editor"), std::nullopt, 0, true},
        {"attachment", std::nullopt, std::nullopt, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Thread thread = makeThread(ThreadStatus::active, 1000);
        thread.context.applicationName = c.application;
        thread.context.windowTitle = c.window;
        for (int i = 0; i < c.attachments; ++i)
            thread.attachments.append(link(QStringLiteral("https://example.org")));
        // Clears the repository so the previous iteration's thread does not stay alongside the new
        // one.
        repository->records.clear();
        openOn(thread);
        EXPECT_EQ(inDetail<QWidget>(QStringLiteral("contextSection")) != nullptr, c.shown);
    }
}

// A running application whose identifier matches the thread's bundle identifier, with process id
// 42. Resume should activate that process.
TEST_F(ThreadDetailViewTest, ResumeSuccessSetsReturningAndKeepsTheWindow)
{
    Thread thread = makeThread(ThreadStatus::active, 1000);
    thread.context.applicationName = QStringLiteral("Text Editor");
    thread.context.bundleIdentifier = QStringLiteral("org.gnome.TextEditor");
    workspace.running.insert(QStringLiteral("org.gnome.TextEditor"),
                             {RunningApplication{QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"), 42, {}, {}}});
    openOn(thread);

    // On success the workspace records "activate 42", the creature turns to returning, no error is
    // set, and the library window stays open.
    button(QStringLiteral("resumeButton"))->click();
    EXPECT_TRUE(workspace.calls.contains(QStringLiteral("activate 42")));
    EXPECT_EQ(state->creatureState(), CreatureState::returning);
    EXPECT_FALSE(state->errorMessage());
    EXPECT_TRUE(view->isVisible());
}

// A failing case: how to shape the thread before opening it, which control to click, and the
// message expected in the store.
struct FailureCase {
    const char* name;
    std::function<void(Thread&)> shape;
    QString control;
    QString message;
};

class DetailFailures : public ThreadDetailViewTest, public ::testing::WithParamInterface<FailureCase> {};

// Resume and attachment failures go to the store's message, which the window's alert shows
// until OK clears it; the thread stays as it was.
TEST_P(DetailFailures, ReachTheAlertAndOkClearsThem)
{
    const FailureCase& c = GetParam();
    Thread thread = makeThread(ThreadStatus::active, 1000);
    c.shape(thread);
    openOn(thread);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Captured so the test can show that a failure leaves the creature's state unchanged.
    const CreatureState moodBefore = state->creatureState();

    button(c.control)->click();
    EXPECT_EQ(state->errorMessage(), c.message);
    EXPECT_EQ(state->creatureState(), moodBefore);
    QMessageBox* alert = waitForBox(QStringLiteral("errorAlert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), c.message);
    boxButton(alert, QStringLiteral("OK"))->click();
    EXPECT_FALSE(state->errorMessage());
    // The stored record still equals the thread as opened, so a failed resume or open wrote
    // nothing.
    EXPECT_EQ(stored(thread.id), thread);
}

// No application and no attachment gives no destination. Two links and no application means resume
// cannot pick one. A mailto link is refused when opened.
INSTANTIATE_TEST_SUITE_P(Cases, DetailFailures, ::testing::Values(
    FailureCase{"nothingToResume", [](Thread&) {}, "resumeButton", ResumeError::noDestination().message},
    FailureCase{"severalAttachments",
                [](Thread& t) {
                    t.attachments = {LinkAttachment{QUuid::createUuid(), {}, QUrl("https://a.example")},
                                     LinkAttachment{QUuid::createUuid(), {}, QUrl("https://b.example")}};
                },
                "resumeButton", ResumeError::chooseAttachment().message},
    FailureCase{"mailLink",
                [](Thread& t) { t.attachments = {LinkAttachment{QUuid::createUuid(), {}, QUrl("mailto:kim@example.org")}}; },
                "openAttachmentButton", AttachmentError::unsupportedLink().message}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThreadDetailViewTest, OpenOpensThatAttachmentOnly)
{
    Thread thread = makeThread(ThreadStatus::active, 1000);
    thread.attachments = {link(QStringLiteral("https://a.example/one")), link(QStringLiteral("https://b.example/two"))};
    openOn(thread);
    const auto opens = detail()->findChildren<QPushButton*>(QStringLiteral("openAttachmentButton"));
    ASSERT_EQ(opens.size(), 2);
    // Clicking the second of two open buttons opens only that button's URL, not the first or both.
    opens[1]->click();
    EXPECT_EQ(opener.opened, (QList<QUrl>{QUrl(QStringLiteral("https://b.example/two"))}));
    EXPECT_FALSE(state->errorMessage());
}

TEST_F(ThreadDetailViewTest, MissingServicesDoNothing)
{
    Thread thread = makeThread(ThreadStatus::active, 1000);
    thread.attachments = {link(QStringLiteral("https://a.example"))};
    seeded = {thread};
    load();
    // Builds the view directly with empty ReturnServices instead of going through the fixture's
    // open. Resume and open then have nothing to call.
    view = std::make_unique<ThreadLibraryView>(*state, ReturnServices{}, thread.id, nullptr);
    view->show();
    ASSERT_NE(detail(), nullptr);
    const CreatureState mood = state->creatureState();
    // With no services both clicks are ignored quietly: nothing opens, the mood stays, and no
    // error is raised.
    button(QStringLiteral("resumeButton"))->click();
    button(QStringLiteral("openAttachmentButton"))->click();
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_EQ(state->creatureState(), mood);
    EXPECT_FALSE(state->errorMessage());
}

// A stored PNG becomes a screenshot button. Clicking it passes the decoded image and a title to
// the fixture's screenshot display.
TEST_F(ThreadDetailViewTest, ScreenshotLoadsAndOpensWithItsTitle)
{
    struct Case {
        const char* name;
        std::optional<QString> windowTitle;
        QString title;
    };
    const std::vector<Case> cases{
        {"window title", QStringLiteral("review.md - Text Editor"), QStringLiteral("review.md - Text Editor")},
        {"no window title", std::nullopt, QStringLiteral("Captured screenshot")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Thread thread = makeThread(ThreadStatus::completed, 1000);
        thread.screenshotID = QUuid::createUuid();
        thread.context.windowTitle = c.windowTitle;
        repository->records.clear();
        // Stores a 64×40 PNG under the thread's screenshot id for the detail to load.
        repository->screenshotFiles.insert(*thread.screenshotID, png(QSize(64, 40)));
        shownScreenshots.clear();
        openOn(thread);

        // The screenshot loads asynchronously, so the button appears only after some event loop
        // turns.
        ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("screenshotButton")) != nullptr; }));
        QPushButton* shot = button(QStringLiteral("screenshotButton"));
        EXPECT_EQ(shot->toolTip(), QStringLiteral("Open captured screenshot"));
        EXPECT_EQ(shot->accessibleName(), QStringLiteral("Open captured screenshot"));
        // The button is 240 pixels high, whatever the image's 40 pixels.
        EXPECT_EQ(shot->height(), 240);
        shot->click();
        ASSERT_EQ(shownScreenshots.size(), 1);
        // The image handed on keeps its original 64×40 size. The title is the window title, or
        // "Captured screenshot" when there is none.
        EXPECT_EQ(shownScreenshots[0].first.size(), QSize(64, 40));
        EXPECT_EQ(shownScreenshots[0].second, c.title);
    }
}

// Bytes that do not decode and a file that is absent both end with no screenshot and no button.
TEST_F(ThreadDetailViewTest, MissingOrUndecodableScreenshotLeavesNoSection)
{
    const std::vector<std::pair<const char*, std::optional<QByteArray>>> cases{
        {"undecodable", QByteArray("not an image")},
        {"file missing", std::nullopt},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Thread thread = makeThread(ThreadStatus::active, 1000);
        thread.screenshotID = QUuid::createUuid();
        repository->records.clear();
        if (bytes)
            repository->screenshotFiles.insert(*thread.screenshotID, *bytes);
        openOn(thread);
        // Waits for loading to finish first, so a missing button means the load failed rather than
        // that it has not finished yet.
        ASSERT_TRUE(waitUntil([&] { return !detail()->isLoadingScreenshot(); }));
        EXPECT_FALSE(detail()->screenshot());
        EXPECT_EQ(button(QStringLiteral("screenshotButton")), nullptr);
    }
}

} // namespace
} // namespace pw::test
