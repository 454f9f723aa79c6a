/*
 * Drives a WindowCoordinator built over an AppState of in-memory fakes and checks which window
 * each show call builds, reuses or replaces, how each window is sized and styled, and where the
 * creature panel is placed. SetUp points QSettings at a temporary folder and clears it, so saved
 * creature positions and the onboarding flag start empty in every test. make() builds a fresh
 * coordinator whose context callback counts its calls, and calling it again stands in for a new
 * program start. Replaced windows go through deferred deletion, so isDeleted flushes those events
 * before checking a QPointer. Creature positions are expected from CreaturePlacement over the real
 * screens from DesktopSpace rather than from fixed coordinates.
 */
#include "model/Fakes.h"
#include "resume/ResumeFakes.h"
#include "support/Await.h"

#include "app/AppDelegate.h"
#include "app/CreaturePlacement.h"
#include "app/DesktopSpace.h"
#include "app/WindowCoordinator.h"
#include "app/WindowHost.h"

#include "model/AppState.h"
#include "services/resume/AttachmentService.h"
#include "services/resume/ResumeService.h"
#include "views/backpack/BackpackView.h"
#include "views/capture/CaptureView.h"
#include "views/creature/CreatureView.h"
#include "views/library/ThreadLibraryView.h"
#include "views/onboarding/OnboardingView.h"
#include "views/settings/SettingsView.h"
#include "views/theme/ScreenshotPreviewView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace pw {
namespace {

using namespace std::chrono_literals;

// A coordinator over a store of in-memory fakes, with its settings in a temporary folder.
class WindowCoordinatorTest : public ::testing::Test {
protected:
    // The organization and application names pick the file a default-constructed QSettings opens;
    // with both formats' user paths redirected, every QSettings() in these tests lands in the
    // temporary folder, and clear() drops any key an earlier test wrote there.
    void SetUp() override
    {
        // Stops the test before any settings path is set if the temporary folder could not be
        // made.
        ASSERT_TRUE(settingsDir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("PocketwispAppTest"));
        QCoreApplication::setApplicationName(QStringLiteral("Pocketwisp"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings().clear();
    }

    // Resetting here, not at fixture destruction, lets the spin below process the deletions the
    // coordinator's teardown posts.
    void TearDown() override
    {
        coordinator.reset();
        // Lets replaced windows (deleted later) and the store's mood timers run out.
        test::spinFor(50ms);
    }

    WindowCoordinator& make()
    {
        // The callback counts each request and returns the fixture's context, so a test sets
        // context fields before make() and then checks how often the coordinator asked; a second
        // call replaces the previous coordinator.
        coordinator = std::make_unique<WindowCoordinator>(
            *state, [this] { ++contextRequests; return context; }, ReturnServices{&resumeService, &attachments},
            DictationFactory{});
        return *coordinator;
    }

    void load(const QList<Thread>& threads)
    {
        // Seeding alone does not reach AppState; awaiting load() makes the threads visible before
        // make() builds any view, so tests call load() first.
        repository->seed(threads);
        test::await(state->load());
    }

    static Thread thread(const QString& note)
    {
        // Each call gets a fresh random id, so two threads with the same note stay distinct; both
        // timestamps are one fixed instant, so only the id differs between runs.
        Thread t;
        t.id = QUuid::createUuid();
        t.note = note;
        t.createdAt = Instant::fromReferenceSeconds(700'000'000);
        t.updatedAt = t.createdAt;
        return t;
    }

    // Replaced windows go with the event loop's deferred deletions; the tests run outside it.
    static bool isDeleted(const QPointer<WindowHost>& window)
    {
        // A nullptr receiver flushes DeferredDelete events for every object, so a deleteLater on a
        // replaced window takes effect without running the rest of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }

    template <typename View>
    static View* viewIn(const WindowHost* host)
    {
        // A null host and content of another view type both give nullptr, so checks compare
        // against nullptr for either case.
        return host ? qobject_cast<View*>(host->content()) : nullptr;
    }

    static std::optional<QPointF> savedCreaturePosition()
    {
        const QSettings settings;
        // A position with only one axis saved counts as none.
        if (!settings.contains(QStringLiteral("creaturePositionX")) || !settings.contains(QStringLiteral("creaturePositionY")))
            return std::nullopt;
        return QPointF(settings.value(QStringLiteral("creaturePositionX")).toDouble(),
                       settings.value(QStringLiteral("creaturePositionY")).toDouble());
    }

    // Removed with the fixture, together with every settings file written into it.
    QTemporaryDir settingsDir;
    // Shared with state, so seeding here changes what state->load() reads.
    std::shared_ptr<test::FakeThreadRepository> repository = std::make_shared<test::FakeThreadRepository>();
    std::unique_ptr<AppState> state = std::make_unique<AppState>(
        repository, std::make_shared<test::FakeScreenshots>(), std::make_shared<test::FakeReminders>());
    test::FakeWorkspace workspace;
    test::FakeLauncher launcher;
    test::FakeOpener opener;
    // Members are built in declaration order, so attachments must come after opener and before
    // resumeService, which is given it along with workspace and launcher.
    AttachmentService attachments{opener};
    ResumeService resumeService{workspace, launcher, attachments};
    CapturedContext context;
    int contextRequests = 0;
    // Declared last, so it is destroyed before the state and services it was built on.
    std::unique_ptr<WindowCoordinator> coordinator;
};

// Opens all seven windows and checks each one's object name, title, size, minimum size,
// stay-on-top flag, visibility and hosted view type.
TEST_F(WindowCoordinatorTest, EveryWindowHasItsTitleSizeAndLevel)
{
    WindowCoordinator& c = make();
    c.showCreature();
    c.showLibrary(std::nullopt);   // before the backpack: it closes the backpack
    c.showBackpack();
    c.showCapture(CapturedContext::empty());
    c.showSettings();
    c.showScreenshot(QImage(40, 30, QImage::Format_RGB32), QStringLiteral("Editor \u2014 notes.txt"));
    c.showOnboarding();

    // floating is the stay-on-top hint: the backpack and capture panels float, the other four are
    // ordinary windows.
    struct Expected {
        WindowHost* host;
        const char* objectName;
        QString title;
        QSize size;
        QSize minimum;
        bool floating;
    };
    const Expected windows[] = {
        {c.backpackPanel(), "backpackPanel", QStringLiteral("Pocketwisp\u2019s backpack"), {380, 430}, {380, 430}, true},
        {c.capturePanel(), "capturePanel", QStringLiteral("Hold this thread"), {500, 560}, {500, 560}, true},
        {c.libraryWindow(), "libraryWindow", QStringLiteral("Threads"), {920, 650}, {720, 520}, false},
        {c.settingsWindow(), "settingsWindow", QStringLiteral("Pocketwisp Settings"), {720, 560}, {640, 480}, false},
        {c.screenshotWindow(), "screenshotWindow", QStringLiteral("Editor \u2014 notes.txt"), {1000, 700}, {480, 320}, false},
        {c.onboardingWindow(), "onboardingWindow", QStringLiteral("Welcome to Pocketwisp"), {620, 520}, {620, 520}, false},
    };
    for (const Expected& w : windows) {
        ASSERT_NE(w.host, nullptr) << w.objectName;
        EXPECT_EQ(w.host->objectName(), QLatin1String(w.objectName));
        // Streaming objectName names the window in each failure message.
        EXPECT_EQ(w.host->windowTitle(), w.title) << w.objectName;
        EXPECT_EQ(w.host->size(), w.size) << w.objectName;
        EXPECT_EQ(w.host->minimumSize(), w.minimum) << w.objectName;
        EXPECT_EQ(w.host->windowFlags().testFlag(Qt::WindowStaysOnTopHint), w.floating) << w.objectName;
        EXPECT_TRUE(w.host->isVisible()) << w.objectName;
    }

    WindowHost* creature = c.creaturePanel();
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->size(), QSize(76, 76));
    // The creature must be frameless, stay on top, never take focus and have no shadow; with a
    // translucent background only its view paints.
    for (const Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus,
                                      Qt::NoDropShadowWindowHint})
        EXPECT_TRUE(creature->windowFlags().testFlag(flag)) << flag;
    EXPECT_TRUE(creature->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_NE(viewIn<CreatureView>(creature), nullptr);
    EXPECT_NE(viewIn<BackpackView>(c.backpackPanel()), nullptr);
    EXPECT_NE(viewIn<CaptureView>(c.capturePanel()), nullptr);
    EXPECT_NE(viewIn<ThreadLibraryView>(c.libraryWindow()), nullptr);
    EXPECT_NE(viewIn<SettingsView>(c.settingsWindow()), nullptr);
    EXPECT_NE(viewIn<ScreenshotPreviewView>(c.screenshotWindow()), nullptr);
    EXPECT_NE(viewIn<OnboardingView>(c.onboardingWindow()), nullptr);
}

// A second showBackpack closes the open panel but keeps it; a third builds a new panel and
// schedules the closed one for deletion, so nothing from an earlier opening carries into the next.
TEST_F(WindowCoordinatorTest, BackpackTogglesAndEveryOpeningIsANewPanel)
{
    WindowCoordinator& c = make();
    c.showCreature();

    c.showBackpack();
    const QPointer<WindowHost> first = c.backpackPanel();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());

    c.showBackpack();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(c.backpackPanel(), first.data());   // closed, still held

    c.showBackpack();
    ASSERT_NE(c.backpackPanel(), nullptr);
    EXPECT_NE(c.backpackPanel(), first.data());
    EXPECT_TRUE(c.backpackPanel()->isVisible());
    EXPECT_TRUE(isDeleted(first)) << "the old panel is let go";
}

TEST_F(WindowCoordinatorTest, BackpackCaptureClosesItAndAsksForTheContext)
{
    // Set before make(), so the callback hands this context back when the coordinator asks.
    context.applicationName = QStringLiteral("Editor");
    WindowCoordinator& c = make();
    c.showCreature();
    c.showBackpack();
    // The panel's "Capture Thread" button, as the view calls it.
    BackpackView* backpack = viewIn<BackpackView>(c.backpackPanel());
    ASSERT_NE(backpack, nullptr);
    auto* captureButton = backpack->findChild<QAbstractButton*>(QStringLiteral("captureThreadButton"));
    ASSERT_NE(captureButton, nullptr);
    // One click must hide the backpack, show the capture panel and ask for the context exactly
    // once.
    captureButton->click();
    EXPECT_FALSE(c.backpackPanel()->isVisible());
    ASSERT_NE(c.capturePanel(), nullptr);
    EXPECT_TRUE(c.capturePanel()->isVisible());
    EXPECT_EQ(contextRequests, 1);
}

// A note typed into the first panel must not reach the next: each showCapture builds a new panel
// with an empty noteEditor and lets the previous one go.
TEST_F(WindowCoordinatorTest, EachCaptureStartsFromAnEmptyForm)
{
    WindowCoordinator& c = make();
    c.showCapture(CapturedContext::empty());
    const QPointer<WindowHost> first = c.capturePanel();
    ASSERT_TRUE(first);
    auto* note = first->findChild<QPlainTextEdit*>(QStringLiteral("noteEditor"));
    ASSERT_NE(note, nullptr);
    note->setPlainText(QStringLiteral("Half a thought"));

    c.showCapture(CapturedContext::empty());
    ASSERT_NE(c.capturePanel(), nullptr);
    EXPECT_NE(c.capturePanel(), first.data());
    EXPECT_TRUE(c.capturePanel()->isVisible());
    auto* freshNote = c.capturePanel()->findChild<QPlainTextEdit*>(QStringLiteral("noteEditor"));
    ASSERT_NE(freshNote, nullptr);
    EXPECT_TRUE(freshNote->toPlainText().isEmpty());
    EXPECT_TRUE(isDeleted(first));
}

// Unlike the backpack and capture panels, the library and settings windows are kept after a close
// and shown again.
TEST_F(WindowCoordinatorTest, AnOpenLibraryKeepsItsSelectionAndSettingsAreReused)
{
    const Thread a = thread(QStringLiteral("First"));
    const Thread b = thread(QStringLiteral("Second"));
    load({a, b});
    WindowCoordinator& c = make();

    c.showLibrary(a.id);
    WindowHost* library = c.libraryWindow();
    ASSERT_NE(library, nullptr);
    auto* view = viewIn<ThreadLibraryView>(library);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selection(), std::optional<QUuid>(a.id));

    library->close();
    // Asking for b after a close still shows a selected: the kept window and its view are reused
    // with their selection unchanged.
    c.showLibrary(b.id);
    EXPECT_EQ(c.libraryWindow(), library);
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(viewIn<ThreadLibraryView>(library), view);
    EXPECT_EQ(view->selection(), std::optional<QUuid>(a.id));

    c.showSettings();
    WindowHost* settings = c.settingsWindow();
    ASSERT_NE(settings, nullptr);
    settings->close();
    c.showSettings();
    EXPECT_EQ(c.settingsWindow(), settings);
    EXPECT_TRUE(settings->isVisible());
}

TEST_F(WindowCoordinatorTest, LibraryClosesTheBackpack)
{
    WindowCoordinator& c = make();
    c.showCreature();
    c.showBackpack();
    c.showLibrary(std::nullopt);
    // The panel is hidden but still held, since backpackPanel() is dereferenced here.
    EXPECT_FALSE(c.backpackPanel()->isVisible());
}

// The same window object is reused; both its title and its preview image come from the latest
// call.
TEST_F(WindowCoordinatorTest, ScreenshotWindowIsReusedWithNewTitleAndImage)
{
    WindowCoordinator& c = make();
    c.showScreenshot(QImage(10, 10, QImage::Format_RGB32), QStringLiteral("Captured screenshot"));
    WindowHost* window = c.screenshotWindow();
    ASSERT_NE(window, nullptr);
    window->close();

    QImage second(20, 15, QImage::Format_RGB32);
    second.fill(Qt::red);
    c.showScreenshot(second, QStringLiteral("Browser"));
    EXPECT_EQ(c.screenshotWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Browser"));
    auto* preview = viewIn<ScreenshotPreviewView>(window);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->image(), second);
}

TEST_F(WindowCoordinatorTest, CompletingOnboardingIsRememberedAndANewRequestBuildsANewWindow)
{
    WindowCoordinator& c = make();
    c.showOnboarding();
    const QPointer<WindowHost> first = c.onboardingWindow();
    ASSERT_TRUE(first);
    EXPECT_FALSE(QSettings().value(QStringLiteral("didCompleteOnboarding")).toBool());

    // A request while onboarding is open replaces the window rather than reusing it, and the
    // completion flag stays false until the last page.
    c.showOnboarding();
    EXPECT_NE(c.onboardingWindow(), first.data());
    EXPECT_TRUE(isDeleted(first));

    // Through the pages to the end, as the user goes.
    WindowHost* window = c.onboardingWindow();
    auto* next = window->findChild<QAbstractButton*>(QStringLiteral("onboardingContinueButton"));
    ASSERT_NE(next, nullptr);
    // The click count comes from OnboardingView::pages(), so the loop reaches the end whatever the
    // number of pages; afterwards the window is hidden but kept.
    for (qsizetype i = 0; i < OnboardingView::pages().size(); ++i)
        next->click();
    EXPECT_TRUE(QSettings().value(QStringLiteral("didCompleteOnboarding")).toBool());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(c.onboardingWindow(), window);
}

TEST_F(WindowCoordinatorTest, CreatureStartsInTheDockCornerAndComesBackWhereItWasDropped)
{
    const QList<DesktopScreen> screens = DesktopSpace::screens();
    ASSERT_FALSE(screens.isEmpty());
    WindowCoordinator& c = make();
    c.showCreature();
    // With no saved position, restoredOrigin over empty coordinates gives the starting corner.
    const std::optional<QPointF> corner = CreaturePlacement::restoredOrigin({}, {}, {76, 76}, screens);
    ASSERT_TRUE(corner);
    EXPECT_EQ(c.creatureOrigin(), corner);

    // A drag closes the backpack as it starts and never snaps while it goes on.
    c.showBackpack();
    // Starting a drag closes the open backpack, and the origin follows the delta with its y sign
    // flipped: a corner of (100, 50) moved by (300, -200) gives (400, 250).
    c.dragCreature({300, -200});
    EXPECT_TRUE(c.isDraggingCreature());
    EXPECT_FALSE(c.backpackPanel()->isVisible());
    const QPointF dragged(corner->x() + 300, corner->y() + 200);
    // Both checks hold only if draggedOrigin applies no snapping or clamping to this move on the
    // present screens.
    EXPECT_EQ(c.creatureOrigin(), CreaturePlacement::draggedOrigin(*corner, {300, -200}, {76, 76}, screens));
    EXPECT_EQ(c.creatureOrigin(), std::optional<QPointF>(dragged));

    // Snapping happens only on release; the snapped origin becomes both the live origin and the
    // position stored in settings.
    c.finishCreatureDrag({300, -200});
    EXPECT_FALSE(c.isDraggingCreature());
    const std::optional<QPointF> snapped = CreaturePlacement::releasedOrigin(dragged, {76, 76}, screens);
    EXPECT_EQ(c.creatureOrigin(), snapped);
    EXPECT_EQ(savedCreaturePosition(), snapped);

    // The next program start puts it back there.
    coordinator.reset();
    make().showCreature();
    EXPECT_EQ(coordinator->creatureOrigin(), snapped);
}

TEST_F(WindowCoordinatorTest, ASavedPositionOffEveryDisplayIsClampedIntoTheNearest)
{
    // Written before make(), so the coordinator starts from a position off every display.
    QSettings().setValue(QStringLiteral("creaturePositionX"), 5000.0);
    QSettings().setValue(QStringLiteral("creaturePositionY"), 5000.0);
    const QList<DesktopScreen> screens = DesktopSpace::screens();
    WindowCoordinator& c = make();
    c.showCreature();
    const std::optional<QPointF> expected = CreaturePlacement::restoredOrigin(5000.0, 5000.0, {76, 76}, screens);
    ASSERT_TRUE(expected);
    EXPECT_EQ(c.creatureOrigin(), expected);
    // Restoring never rewrites what was saved.
    EXPECT_EQ(savedCreaturePosition(), QPointF(5000, 5000));
}

// Frames include the window manager's decorations, so the checks hold with or without a title bar,
// and waitUntil allows up to two seconds for the window manager to place the panel.
TEST_F(WindowCoordinatorTest, PanelsOpenBesideTheCreature)
{
    WindowCoordinator& c = make();
    c.showCreature();
    c.showCapture(CapturedContext::empty());
    const DesktopSpace space = DesktopSpace::current();
    const DesktopRect creature = space.frameOf(*c.creaturePanel());
    const DesktopRect panel = space.frameOf(*c.capturePanel());
    // Twelve points to the right; the bottoms level (frames: decorations are the window manager's).
    EXPECT_TRUE(test::waitUntil([&] { return space.frameOf(*c.capturePanel()).minX() == creature.maxX() + 12; }, 2000ms))
        << panel.minX();
    EXPECT_TRUE(test::waitUntil([&] { return space.frameOf(*c.capturePanel()).minY() == creature.minY(); }, 2000ms))
        << space.frameOf(*c.capturePanel()).minY() << " vs " << creature.minY();
}

TEST_F(WindowCoordinatorTest, AReminderAnswerOpensTheLibraryOnItsThreadOnlyWithAThreadID)
{
    const Thread a = thread(QStringLiteral("Reminded"));
    const Thread b = thread(QStringLiteral("Other"));
    // a is loaded after b, so a selection of a shows the requested id was used rather than the
    // first thread.
    load({b, a});
    WindowCoordinator& c = make();

    // A null uuid opens nothing, and a null coordinator is a no-op.
    openThreadFromReminder(&c, QUuid());
    EXPECT_EQ(c.libraryWindow(), nullptr);
    openThreadFromReminder(nullptr, a.id);   // no coordinator: nothing to do, no crash

    openThreadFromReminder(&c, a.id);
    ASSERT_NE(c.libraryWindow(), nullptr);
    EXPECT_EQ(viewIn<ThreadLibraryView>(c.libraryWindow())->selection(), std::optional<QUuid>(a.id));
}

} // namespace
} // namespace pw
