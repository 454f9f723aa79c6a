/*
 * Checks the backpack panel end to end against the fixture's fakes. The areas covered are which
 * open threads get cards and in what order, and how cards are kept or replaced as threads change.
 * It also covers the text and layout inside a card, and the ticking elapsed time. The rest covers
 * resume success and failure, the error alert tied to the store's message, screenshot thumbnails,
 * and the capture shortcut. Store changes reach the view asynchronously, so most checks poll with
 * waitUntil instead of reading right after the action.
 */
#include "BackpackViewFixture.h"

#include "services/resume/ResumeError.h"
#include "views/common/ProminentButton.h"
#include "views/common/SymbolGlyph.h"
#include "views/common/ThemedLabel.h"
#include "views/creature/CreatureSprite.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>

#include <functional>

namespace pw::test {
namespace {

using namespace std::chrono_literals;

class BackpackViewTest : public BackpackViewFixture {
protected:
    [[nodiscard]] QString textOf(const char* name) const
    {
        // Returns a placeholder naming the missing label instead of crashing, so a failed
        // comparison shows which object name was not found.
        const auto* text = view->findChild<ThemedLabel*>(QString::fromLatin1(name));
        return text ? text->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
    }

    [[nodiscard]] bool showsEmptyState() const
    {
        const auto* empty = view->findChild<QWidget*>(QStringLiteral("emptyState"));
        // Treats an empty state that exists but is hidden the same as one that is absent.
        return empty && empty->isVisible();
    }

    // Looked up by object name on every call, because the alert is created and removed as the
    // store's message changes.
    [[nodiscard]] QMessageBox* alert() const { return view->findChild<QMessageBox*>(QStringLiteral("errorAlert")); }
};

TEST_F(BackpackViewTest, ShowsTheFiveNewestOpenThreadsInTheStoresOrder)
{
    QList<Thread> threads;
    // Update times 1000, 1010 … 1060, so threads.last() is the newest open thread.
    for (int i = 0; i < 7; ++i)
        threads.append(makeThread(1000 + i * 10, QStringLiteral("open %1").arg(i)));
    // Completed and archived threads are given later times, so their absence proves they are
    // filtered out and not merely pushed out of the top five.
    Thread completed = makeThread(5000);
    completed.status = ThreadStatus::completed;
    Thread archived = makeThread(5001);
    archived.status = ThreadStatus::archived;
    load(threads + QList<Thread>{completed, archived});
    openView();

    QList<QUuid> expected;
    for (const auto& t : state->activeThreads().first(5))
        expected.append(t.id);
    EXPECT_EQ(shownIds(), expected);
    EXPECT_EQ(shownIds().first(), threads.last().id);
    // Checks that the view built exactly five cards, not that it built more and hid some.
    EXPECT_EQ(view->findChildren<BackpackThreadCard*>().size(), 5);
    for (const auto* card : view->cards())
        EXPECT_TRUE(card->isVisible());
    EXPECT_FALSE(showsEmptyState());
    EXPECT_EQ(textOf("backpackTitle"), QStringLiteral("Your open threads"));
    EXPECT_EQ(textOf("backpackSubtitle"), QStringLiteral("Pick up exactly where you stopped."));
}

TEST_F(BackpackViewTest, CompletingACardBringsTheNextOpenThreadUp)
{
    QList<Thread> threads;
    for (int i = 0; i < 7; ++i)
        threads.append(makeThread(1000 + i * 10));
    load(threads);
    openView();
    const QList<BackpackThreadCard*> before = view->cards();
    // before[1] is the second newest thread, threads[5] at time 1050.
    const QUuid done = before[1]->thread().id;

    button(before[1], "completeButton")->click();

    QList<QUuid> expected;
    // Completion lands asynchronously; expected is rebuilt on each poll because the store's list
    // changes while the view catches up.
    ASSERT_TRUE(waitUntil([&] {
        expected.clear();
        for (const auto& t : state->activeThreads().first(5))
            expected.append(t.id);
        return !expected.contains(done) && shownIds() == expected;
    }));
    EXPECT_EQ(repository->records.value(done).status, ThreadStatus::completed);
    EXPECT_EQ(cardFor(done), nullptr);
    // With 1050 gone, the top five become 1060, 1040, 1030, 1020 and 1010, which makes threads[1]
    // the new last card.
    EXPECT_EQ(shownIds().last(), threads[1].id);   // the sixth newest moved into view
    // The cards of threads still shown are the same cards.
    EXPECT_EQ(view->cards()[0], before[0]);
    // The surviving cards shift up one place (old index 2 to 1, old 4 to 3), which shows they were
    // reused rather than rebuilt.
    EXPECT_EQ(view->cards()[1], before[2]);
    EXPECT_EQ(view->cards()[3], before[4]);
}

TEST_F(BackpackViewTest, EmptyBackpackStillOffersBothWaysOn)
{
    load({});
    openView();

    EXPECT_TRUE(view->cards().isEmpty());
    EXPECT_TRUE(showsEmptyState());
    EXPECT_EQ(textOf("backpackSubtitle"), QStringLiteral("Nothing waiting. Enjoy the quiet."));
    EXPECT_EQ(textOf("emptyStateTitle"), QStringLiteral("Backpack empty"));
    EXPECT_EQ(textOf("emptyStateDescription"), QStringLiteral("Capture a resume point before your next interruption."));
    EXPECT_EQ(view->findChild<SymbolGlyph*>(QStringLiteral("emptyStateIcon"))->symbol(), QStringLiteral("backpack"));

    auto* capture = button<QPushButton>(view.get(), "captureThreadButton");
    auto* library = button<QPushButton>(view.get(), "allThreadsButton");
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(capture->text(), QStringLiteral("Capture Thread"));
    EXPECT_EQ(library->text(), QStringLiteral("All Threads"));
    // Both buttons only call back to the owner; neither one dismisses the panel.
    capture->click();
    library->click();
    EXPECT_EQ(captureRequests, 1);
    EXPECT_EQ(libraryRequests, 1);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(BackpackViewTest, SubtitleAndBodyFollowTheOpenThreads)
{
    load({});
    openView();
    ASSERT_TRUE(showsEmptyState());

    ThreadDraft draft;
    draft.note = QStringLiteral("Fresh thread");
    // The store has finished the create, but the view updates on its own schedule, hence the wait
    // for the card below.
    ASSERT_TRUE(await(state->createThread(draft)).ok());
    ASSERT_TRUE(waitUntil([&] { return view->cards().size() == 1; }));
    EXPECT_FALSE(showsEmptyState());
    EXPECT_EQ(textOf("backpackSubtitle"), QStringLiteral("Pick up exactly where you stopped."));

    button(view->cards().first(), "completeButton")->click();
    ASSERT_TRUE(waitUntil([&] { return view->cards().isEmpty(); }));
    EXPECT_TRUE(showsEmptyState());
    EXPECT_EQ(textOf("backpackSubtitle"), QStringLiteral("Nothing waiting. Enjoy the quiet."));
}

TEST_F(BackpackViewTest, CardShowsProjectNextActionAndResumeLabel)
{
    Thread full = makeThread(2000, QStringLiteral("Halfway through the budget table"));
    full.project = QStringLiteral("Finance");
    full.nextAction = QStringLiteral("Check the March totals");
    full.context.applicationName = QStringLiteral("Spreadsheet");
    // Updated 130 seconds ago, which is displayed as "2 min ago".
    full.updatedAt = Instant::now().addingSeconds(-130);
    Thread bare = makeThread(1000, QStringLiteral("Just a note"));
    // A project of only spaces counts as no project, so the label is hidden.
    bare.project = QStringLiteral("   ");
    load({full, bare});
    openView();

    auto* fullCard = cardFor(full.id);
    auto* bareCard = cardFor(bare.id);
    ASSERT_NE(fullCard, nullptr);
    ASSERT_NE(bareCard, nullptr);
    const auto text = [](const QWidget* card, const char* name) { return card->findChild<ThemedLabel*>(QString::fromLatin1(name)); };

    EXPECT_TRUE(text(fullCard, "projectLabel")->isVisible());
    EXPECT_EQ(text(fullCard, "projectLabel")->text(), QStringLiteral("Finance"));
    EXPECT_EQ(text(fullCard, "noteLabel")->text(), full.note);
    EXPECT_TRUE(text(fullCard, "nextActionLabel")->isVisible());
    EXPECT_EQ(text(fullCard, "nextActionLabel")->text(), QStringLiteral("Check the March totals"));
    EXPECT_EQ(fullCard->elapsedText(), QStringLiteral("2 min ago"));
    auto* resume = button<QPushButton>(fullCard, "resumeButton");
    // The captured application name goes into the resume label; the bare thread has none and gets
    // plain "Resume".
    EXPECT_EQ(resume->text(), QStringLiteral("Resume in Spreadsheet"));
    EXPECT_EQ(resume->toolTip(), QStringLiteral("Bring the captured application forward, or open the only "
                                                "attachment when no app is available."));
    EXPECT_EQ(button<QPushButton>(fullCard, "completeButton")->text(), QStringLiteral("Complete"));

    EXPECT_FALSE(text(bareCard, "projectLabel")->isVisible());
    EXPECT_FALSE(text(bareCard, "nextActionLabel")->isVisible());
    EXPECT_EQ(button<QPushButton>(bareCard, "resumeButton")->text(), QStringLiteral("Resume"));
}

TEST_F(BackpackViewTest, LongResumeLabelIsCutInsteadOfWideningThePanel)
{
    Thread thread = makeThread(1000);
    thread.context.applicationName = QStringLiteral("Pocketwisp");
    const QString name = QStringLiteral("quarterly-report-final-version-with-every-figure-checked-twice.pdf");
    // With one attachment, the label names that file even though an application name is set.
    thread.attachments = {FileAttachment{QUuid::createUuid(), name, QByteArray("ref")}};
    load({thread});
    openView();
    auto* card = cardFor(thread.id);
    auto* resume = card->findChild<ProminentButton*>(QStringLiteral("resumeButton"));
    auto* complete = button(card, "completeButton");

    EXPECT_EQ(resume->label(), QStringLiteral("Open ") + name);
    EXPECT_EQ(resume->accessibleName(), QStringLiteral("Open ") + name);
    // label() and the accessible name keep the full text, while text() is shortened with an
    // ellipsis only once layout has run, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return resume->text().endsWith(QStringLiteral("…")); })) << resume->text().toStdString();
    // The whole card, its Complete button included, stays inside the panel.
    const QRect completeInView(complete->mapTo(view.get(), QPoint(0, 0)), complete->size());
    EXPECT_TRUE(view->rect().contains(completeInView));
    // The shortened resume button must end before Complete starts, so Complete is never pushed out
    // of the panel.
    EXPECT_LE(resume->geometry().right(), complete->geometry().left());
}

TEST_F(BackpackViewTest, ProjectTakesTheRoomItNeedsAndIsCutOnlyWhenTheRowIsTooNarrow)
{
    struct Case {
        const char* why;
        QString project;
        bool cut;
        Thread thread;
    };
    // The first case is newer (2000) than the second (1000), so both get cards in a fixed order.
    Case cases[] = {
        {"a short project beside the time", QStringLiteral("Quarterly report"), false, makeThread(2000)},
        {"a project wider than the row", QStringLiteral("Quarterly report for the finance committee, with every "
                                                        "regional figure checked twice"), true, makeThread(1000)},
    };
    QList<Thread> threads;
    for (Case& c : cases) {
        c.thread.project = c.project;
        threads.append(c.thread);
    }
    load(threads);
    openView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto* card = cardFor(c.thread.id);
        ASSERT_NE(card, nullptr);
        auto* project = card->findChild<ThemedLabel*>(QStringLiteral("projectLabel"));
        auto* elapsed = card->findChild<ThemedLabel*>(QStringLiteral("elapsedLabel"));
        // Lines are measured at the label's real content width, so cut is judged against the
        // laid-out row and not against the text alone.
        const QStringList lines = project->displayedLines(project->contentsRect().width());
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.front() != c.project, c.cut) << lines.front().toStdString();
        EXPECT_EQ(lines.front().endsWith(QStringLiteral("\u2026")), c.cut);
        // The time stays whole at the far end, clear of the project.
        EXPECT_EQ(elapsed->width(), elapsed->sizeHint().width());
        EXPECT_LT(project->geometry().right(), elapsed->geometry().left());
    }
}

TEST_F(BackpackViewTest, ElapsedTimeKeepsCountingWhileShown)
{
    Thread thread = makeThread(1000);
    load({thread});
    openView();
    auto* card = cardFor(thread.id);
    // Set just now, so a slow start-up cannot have used up the minute already.
    thread.updatedAt = Instant::now().addingSeconds(-58.5);
    card->setThread(thread);
    EXPECT_EQ(card->elapsedText(), QStringLiteral("just now"));
    EXPECT_TRUE(waitUntil([&] { return card->elapsedText() == QStringLiteral("1 min ago"); }, 10s));
}

TEST_F(BackpackViewTest, SuccessfulResumeSendsTheCreatureBackAndClosesThePanel)
{
    Thread thread = makeThread(1000);
    thread.context.applicationName = QStringLiteral("Editor");
    thread.context.bundleIdentifier = QStringLiteral("org.example.Editor");
    RunningApplication editor;
    editor.bundleIdentifier = thread.context.bundleIdentifier;
    editor.processIdentifier = 4242;
    // The fake workspace finds running apps by bundle identifier; this entry gives the resume path
    // process 4242 to activate.
    workspace.running.insert(QStringLiteral("org.example.Editor"), {editor});
    load({thread});
    openView();

    button(cardFor(thread.id), "resumeButton")->click();

    EXPECT_TRUE(workspace.calls.contains(QStringLiteral("activate 4242")));
    EXPECT_EQ(state->creatureState(), CreatureState::returning);
    EXPECT_EQ(view->findChild<CreatureSprite*>(QStringLiteral("creatureSprite"))->state(), CreatureState::returning);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(state->errorMessage().has_value());
    // Resuming leaves the stored record exactly as it was.
    EXPECT_EQ(repository->records.value(thread.id), thread);
}

// The same card is resumed once for each way of answering, and each pass must leave no message and
// no alert behind, so the next pass starts clean.
TEST_F(BackpackViewTest, FailedResumeShowsTheAlertAndAnyAnswerClearsTheMessage)
{
    const struct {
        const char* name;
        std::function<void(QMessageBox*)> answer;
    } answers[] = {
        {"OK", [](QMessageBox* box) { box->buttons().first()->click(); }},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"closed", [](QMessageBox* box) { box->close(); }},
    };
    // No application and no attachment: nowhere to go back to.
    Thread thread = makeThread(1000);
    load({thread});
    openView();
    const CreatureState moodBefore = state->creatureState();

    for (const auto& answer : answers) {
        button(cardFor(thread.id), "resumeButton")->click();

        // The store's message is set by the time the click returns, but the alert itself may
        // appear later.
        EXPECT_EQ(state->errorMessage(), ResumeError::noDestination().message) << answer.name;
        ASSERT_TRUE(waitUntil([&] { return alert() && alert()->isVisible(); })) << answer.name;
        QMessageBox* box = alert();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Pocketwisp"));
        EXPECT_EQ(box->text(), ResumeError::noDestination().message);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("OK"));
        // The single OK button has the reject role, so Escape and closing the box are treated as
        // the same answer as OK.
        EXPECT_EQ(box->buttonRole(box->buttons().first()), QMessageBox::RejectRole);
        EXPECT_EQ(dismissals, 0);
        EXPECT_TRUE(view->isVisible());
        // A failure leaves the panel open and the creature's mood untouched.
        EXPECT_EQ(state->creatureState(), moodBefore);

        answer.answer(box);
        ASSERT_TRUE(waitUntil([&] { return !state->errorMessage() && !alert(); })) << answer.name;
    }
}

TEST_F(BackpackViewTest, AlertFollowsTheStoresMessage)
{
    load({});
    // The message is set before the view exists, so the view must pick up a message already
    // present.
    state->setErrorMessage(QStringLiteral("Pocketwisp could not read its local data."));
    openView();
    ASSERT_TRUE(waitUntil([&] { return alert() && alert()->isVisible(); }));
    EXPECT_EQ(alert()->text(), QStringLiteral("Pocketwisp could not read its local data."));

    state->setErrorMessage(QStringLiteral("The record could not be written."));
    // A new message replaces the text of the shown alert at once, with no wait and no second box.
    EXPECT_EQ(alert()->text(), QStringLiteral("The record could not be written."));

    // Cleared elsewhere: the alert goes without clearing anything newer.
    state->setErrorMessage(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !alert(); }));
    EXPECT_FALSE(state->errorMessage().has_value());
}

TEST_F(BackpackViewTest, ScreenshotButtonOnlyForAScreenshotThatLoads)
{
    const struct {
        const char* name;
        std::optional<QByteArray> file;   // nothing: the thread has no screenshot at all
        bool fileExists;
        std::optional<QString> windowTitle;
        std::optional<QString> expectedTitle;   // nothing: no button
    } cases[] = {
        {"with window title", pngBytes(), true, QStringLiteral("Budget.ods - Spreadsheet"),
         QStringLiteral("Budget.ods - Spreadsheet")},
        {"without window title", pngBytes(), true, std::nullopt, QStringLiteral("Captured screenshot")},
        {"blank window title", pngBytes(), true, QStringLiteral(" "), QStringLiteral("Captured screenshot")},
        {"bytes that are no image", QByteArray("not an image at all"), true, std::nullopt, std::nullopt},
        {"file missing", pngBytes(), false, std::nullopt, std::nullopt},
        {"no screenshot", std::nullopt, false, std::nullopt, std::nullopt},
    };
    QList<Thread> threads;
    // Times 1000, 999 … 995 make the case order match the newest-first card order.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        Thread thread = makeThread(1000 - i);
        thread.context.windowTitle = cases[i].windowTitle;
        if (cases[i].file) {
            thread.screenshotID = QUuid::createUuid();
            // A screenshot id without a stored file stands for the missing-file case.
            if (cases[i].fileExists)
                repository->screenshotFiles.insert(*thread.screenshotID, *cases[i].file);
        }
        threads.append(thread);
    }
    // More than five: the first five cases get cards; the sixth is checked on its own below.
    load(threads.first(5));
    openView();

    for (int i = 0; i < 5; ++i) {
        const auto& c = cases[i];
        auto* card = cardFor(threads[i].id);
        ASSERT_NE(card, nullptr) << c.name;
        // Screenshots load asynchronously, so the button can be judged only once loading has
        // finished.
        ASSERT_TRUE(waitUntil([&] { return !card->isLoadingScreenshot(); })) << c.name;
        auto* thumbnail = card->findChild<QAbstractButton*>(QStringLiteral("screenshotButton"));
        ASSERT_EQ(thumbnail != nullptr, c.expectedTitle.has_value()) << c.name;
        if (!thumbnail)
            continue;
        EXPECT_EQ(thumbnail->size(), QSize(96, 64)) << c.name;
        EXPECT_EQ(thumbnail->toolTip(), QStringLiteral("Open captured screenshot")) << c.name;
        EXPECT_EQ(thumbnail->accessibleName(), QStringLiteral("Open captured screenshot")) << c.name;
        shownScreenshots.clear();
        QTest::mouseClick(thumbnail, Qt::LeftButton);
        ASSERT_EQ(shownScreenshots.size(), 1) << c.name;
        EXPECT_EQ(shownScreenshots.first().title, *c.expectedTitle) << c.name;
        // The image passed on is the decoded default PNG at 40 × 30, not the 96 × 64 thumbnail.
        EXPECT_EQ(shownScreenshots.first().image.size(), QSize(40, 30)) << c.name;
        EXPECT_EQ(dismissals, 0) << c.name;
    }

    // A card built directly from a thread with no screenshotID starts no load and never shows a
    // thumbnail.
    BackpackThreadCard bare(*state, threads[5], nullptr, {}, {});
    EXPECT_FALSE(bare.isLoadingScreenshot());
    EXPECT_EQ(bare.findChild<QAbstractButton*>(QStringLiteral("screenshotButton")), nullptr);
}

TEST_F(BackpackViewTest, NewScreenshotOfAShownThreadIsLoadedAgain)
{
    Thread thread = makeThread(1000);
    load({thread});
    openView();
    auto* card = cardFor(thread.id);
    ASSERT_EQ(card->findChild<QAbstractButton*>(QStringLiteral("screenshotButton")), nullptr);

    Thread withScreenshot = thread;
    withScreenshot.screenshotID = QUuid::createUuid();
    repository->screenshotFiles.insert(*withScreenshot.screenshotID, pngBytes({12, 8}));
    // Giving a shown card a thread with a new screenshot id starts a fresh load without rebuilding
    // the card.
    card->setThread(withScreenshot);
    ASSERT_TRUE(waitUntil([&] { return card->screenshot().has_value(); }));
    EXPECT_EQ(card->screenshot()->size(), QSize(12, 8));
    EXPECT_NE(card->findChild<QAbstractButton*>(QStringLiteral("screenshotButton")), nullptr);
}

TEST_F(BackpackViewTest, CtrlNOpensTheCapturePanel)
{
    load({makeThread(1000)});
    openView();
    // Ctrl+N reaches the view only when its window is active, hence the wait for activation before
    // the key press.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

    QTest::keyClick(view.get(), Qt::Key_N, Qt::ControlModifier);

    EXPECT_EQ(captureRequests, 1);
    EXPECT_EQ(libraryRequests, 0);
}

TEST_F(BackpackViewTest, WithoutAResumeServiceTheResumeButtonIsOff)
{
    Thread thread = makeThread(1000);
    thread.context.applicationName = QStringLiteral("Editor");
    load({thread});
    openView(/*withServices=*/false);

    auto* resume = button(cardFor(thread.id), "resumeButton");
    EXPECT_FALSE(resume->isEnabled());
    // Clicking a disabled button does nothing, so no dismissal and no error follow.
    resume->click();
    EXPECT_EQ(dismissals, 0);
    EXPECT_FALSE(state->errorMessage().has_value());
}

} // namespace
} // namespace pw::test
