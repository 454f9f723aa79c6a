// The X11 and GIO adapters for real, on a display of the test's own with openbox.
#include "PrivateDesktopSuite.h"
#include "support/Await.h"

#include "platform/apps/AppsPlatformError.h"
#include "platform/apps/DesktopEntries.h"
#include "platform/apps/X11ActivationWatcher.h"
#include "platform/apps/X11Applications.h"
#include "services/context/ContextCaptureService.h"
#include "services/context/ExternalContextTracker.h"
#include "services/context/PocketwispIdentity.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace pw {
namespace {

using test::activateAndWait;
using test::waitUntil;

// Installed once per process and shared by every suite: three entries that all run the test window
// program, only the first naming a StartupWMClass.
test::TestApplications& installedApplications()
{
    static test::TestApplications applications = [] {
        test::TestApplications a;
        const QStringList exec{test::testWindowProgram()};
        a.install(QStringLiteral("org.example.PwEditor"), QStringLiteral("Pw Editor"), exec,
                  {QStringLiteral("StartupWMClass=PwCtxEditor")});
        a.install(QStringLiteral("org.example.PwGtk"), QStringLiteral("Pw Gtk App"), exec);
        a.install(QStringLiteral("org.example.PwNotes"), QStringLiteral("Pw Notes"), exec);
        return a;
    }();
    return applications;
}

// Each test gets its own DesktopEntries index over the installed applications.
class ContextDesktop : public test::PrivateDesktopSuite<installedApplications> {
protected:
    apps::DesktopEntries entries;
};

// hasProcess is false only for a window started with --no-pid, where no process id can be
// reported.
struct WindowCase {
    const char* what;
    QStringList arguments;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> name;
    bool hasProcess = true;
};

// Each case opens one window, makes it active, and checks both the raw adapter answer, which
// includes title and window list, and the captured context, which must drop the title.
TEST_F(ContextDesktop, DescribesTheFrontmostApplicationFromItsWindow)
{
    const WindowCase cases[] = {
        {"WM_CLASS matches StartupWMClass", {"--class", "pweditor,PwCtxEditor", "--title", "draft.txt"},
         QStringLiteral("org.example.PwEditor"), QStringLiteral("Pw Editor")},
        {"GTK application ID names the entry", {"--class", "other,Other", "--gtk-app-id", "org.example.PwGtk"},
         QStringLiteral("org.example.PwGtk"), QStringLiteral("Pw Gtk App")},
        {"KDE desktop file names the entry", {"--class", "other,Other", "--kde-desktop-file", "org.example.PwGtk.desktop"},
         QStringLiteral("org.example.PwGtk"), QStringLiteral("Pw Gtk App")},
        {"WM_CLASS matches the last part of the ID", {"--class", "pwnotes,PwNotes"},
         QStringLiteral("org.example.PwNotes"), QStringLiteral("Pw Notes")},
        {"no entry: class name, no identifier", {"--class", "stray,StrayTool"}, std::nullopt, QStringLiteral("StrayTool")},
        {"no process identifier", {"--class", "stray,StrayTool", "--no-pid"}, std::nullopt, QStringLiteral("StrayTool"), false},
        {"title in WM_NAME only", {"--class", "pweditor,PwCtxEditor", "--legacy-title"},
         QStringLiteral("org.example.PwEditor"), QStringLiteral("Pw Editor")},
    };
    apps::X11Applications desktop(entries);
    ContextCaptureService service(desktop);
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Created inside the loop, so each case's window goes away before the next case starts.
        test::TestWindowClient client;
        QStringList arguments = c.arguments;
        // A distinct title per case lets the adapter's answer be matched to the window just
        // started, including the one whose title sits in WM_NAME only.
        arguments << QStringLiteral("--title") << QStringLiteral("Window of %1").arg(QString::fromLatin1(c.what));
        ASSERT_TRUE(client.start(arguments));
        ASSERT_TRUE(activateAndWait(client.window()));

        auto frontmost = desktop.frontmostApplication();
        ASSERT_TRUE(frontmost.ok()) << frontmost.error().message.toStdString();
        ASSERT_TRUE(frontmost->has_value());
        EXPECT_EQ((*frontmost)->windowTitle, QStringLiteral("Window of %1").arg(QString::fromLatin1(c.what)));
        EXPECT_EQ((*frontmost)->windows, QList<std::uint32_t>{client.window()});

        const CapturedContext context = service.captureFrontmostApplication();
        EXPECT_EQ(context.bundleIdentifier, c.bundleIdentifier);
        EXPECT_EQ(context.applicationName, c.name);
        if (c.hasProcess)
            EXPECT_EQ(context.processIdentifier, client.processId());
        else
            EXPECT_FALSE(context.processIdentifier.has_value());
        EXPECT_FALSE(context.windowTitle.has_value());
    }
}

// After its only window is destroyed, the adapter must answer with no application rather than an
// error, even if _NET_ACTIVE_WINDOW still names the dead window.
TEST_F(ContextDesktop, NoActiveWindowMeansNothingInFrontRatherThanAFailure)
{
    apps::X11Applications desktop(entries);
    {
        test::TestWindowClient client;
        ASSERT_TRUE(client.start({"--class", "stray,StrayTool"}));
        ASSERT_TRUE(activateAndWait(client.window()));
    }
    // Its only window is gone. openbox may leave _NET_ACTIVE_WINDOW naming the destroyed
    // window; either way nothing is in front.
    auto connection = x11::Connection::open();
    ASSERT_TRUE(connection.ok());
    // Wait until openbox has dropped the window from the root's client list before asking.
    ASSERT_TRUE(waitUntil([&] { return (*connection)->windowList((*connection)->root(), "_NET_CLIENT_LIST").isEmpty(); }));
    auto frontmost = desktop.frontmostApplication();
    ASSERT_TRUE(frontmost.ok()) << frontmost.error().message.toStdString();
    EXPECT_FALSE(frontmost->has_value());
    EXPECT_EQ(ContextCaptureService(desktop).captureFrontmostApplication(), CapturedContext::empty());
}

// The tracker must hand out the last application other than Pocketwisp that was active, not
// Pocketwisp itself when it is in front.
TEST_F(ContextDesktop, ACaptureWithPocketwispInFrontGetsTheApplicationActivatedBeforeIt)
{
    test::TestWindowClient editor;
    test::TestWindowClient other;
    // A window of this very process stands for Pocketwisp's own capture panel.
    test::TestWindowClient own;
    ASSERT_TRUE(editor.start({"--class", "pweditor,PwCtxEditor"}));
    ASSERT_TRUE(other.start({"--class", "pwnotes,PwNotes"}));
    ASSERT_TRUE(own.start({"--class", "pocketwisp,Pocketwisp", "--pid", QString::number(currentProcessIdentifier())}));

    apps::X11Applications desktop(entries);
    ContextCaptureService service(desktop);
    ExternalContextTracker tracker(service);

    // Right after launch with Pocketwisp in front nothing external is known yet.
    ASSERT_TRUE(activateAndWait(own.window()));
    // Before the watcher is observed, the tracker has seen no switch and so knows nothing
    // external.
    EXPECT_EQ(tracker.contextForCapture(), CapturedContext::empty());

    apps::X11ActivationWatcher watcher(entries);
    ASSERT_TRUE(watcher.start().ok());
    tracker.observe(watcher);
    QList<std::optional<RunningApplication>> notices;
    // The notices are collected alongside the tracker to check how many activations the watcher
    // reports.
    QObject::connect(&watcher, &ApplicationActivationNotifying::applicationActivated,
                     [&notices](const std::optional<RunningApplication>& a) { notices.append(a); });

    // Switches at a pace the event loop keeps up with: a watcher only ever sees where a
    // burst of switches ended.
    ASSERT_TRUE(activateAndWait(other.window()));
    ASSERT_TRUE(waitUntil([&] { return notices.size() >= 1; }));
    ASSERT_TRUE(activateAndWait(editor.window()));
    ASSERT_TRUE(waitUntil([&] { return notices.size() >= 2; }));
    EXPECT_EQ(tracker.lastExternalContext().bundleIdentifier, QStringLiteral("org.example.PwEditor"));
    ASSERT_TRUE(activateAndWait(own.window()));
    ASSERT_TRUE(waitUntil([&] { return notices.size() >= 3; }));
    // A pause after the third notice gives any extra notice time to arrive before the count is
    // checked.
    test::spinFor(std::chrono::milliseconds(200));

    // One notice per switch, none for the moment in between when no window is active.
    ASSERT_EQ(notices.size(), 3);
    for (const auto& notice : notices)
        ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notices[0]->bundleIdentifier, QStringLiteral("org.example.PwNotes"));
    EXPECT_EQ(notices[1]->bundleIdentifier, QStringLiteral("org.example.PwEditor"));
    // The last switch lands on the window carrying this process's id, standing in for Pocketwisp.
    EXPECT_EQ(notices[2]->processIdentifier, currentProcessIdentifier());

    CapturedContext expected;
    expected.applicationName = QStringLiteral("Pw Editor");
    expected.bundleIdentifier = QStringLiteral("org.example.PwEditor");
    expected.processIdentifier = static_cast<std::int32_t>(editor.processId());
    // With Pocketwisp in front, the context for a capture is the editor's, with name, identifier
    // and process but no title.
    EXPECT_EQ(tracker.contextForCapture(), expected);
}

// A DesktopEntries index must pick up an entry installed after it was created; the id carries the
// process id so runs side by side do not clash.
TEST(DesktopEntriesIndex, NoticesApplicationsInstalledLater)
{
    test::TestApplications& applications = installedApplications();
    apps::DesktopEntries entries;
    const QString lateId = QStringLiteral("org.example.PwLate%1").arg(QCoreApplication::applicationPid());
    apps::WindowHints hints;
    hints.exists = true;
    hints.wmClass = QStringLiteral("PwLateClass");
    ASSERT_TRUE(entries.entry(QStringLiteral("org.example.PwNotes")).has_value());
    ASSERT_FALSE(entries.forWindow(hints).has_value());

    applications.install(lateId, QStringLiteral("Pw Late"), {test::testWindowProgram()}, {QStringLiteral("StartupWMClass=PwLateClass")});
    // The new entry shows up some time after installation, so the lookup is polled.
    ASSERT_TRUE(waitUntil([&] { return entries.forWindow(hints).has_value(); }));
    EXPECT_EQ(entries.forWindow(hints)->id, lateId);
    EXPECT_EQ(entries.forWindow(hints)->name, QStringLiteral("Pw Late"));
}

// With DISPLAY unset every adapter fails, yet capture still gives the empty context and activate
// and unhide return quietly.
TEST(ContextWithoutDesktop, EveryAdapterReportsAMissingDisplay)
{
    installedApplications();
    apps::DesktopEntries entries;
    const QByteArray saved = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    {
        apps::X11Applications desktop(entries);
        auto frontmost = desktop.frontmostApplication();
        ASSERT_FALSE(frontmost.ok());
        EXPECT_EQ(frontmost.error().message, QStringLiteral("No X display is available (DISPLAY is not set)."));
        EXPECT_FALSE(desktop.runningApplications(QStringLiteral("org.example.PwEditor")).ok());
        EXPECT_EQ(ContextCaptureService(desktop).captureFrontmostApplication(), CapturedContext::empty());
        apps::X11ActivationWatcher watcher(entries);
        EXPECT_FALSE(watcher.start().ok());
        EXPECT_FALSE(watcher.isWatching());
    }
    // DISPLAY is put back before the second half, which names the display explicitly.
    qputenv("DISPLAY", saved);

    // A display name that no server answers.
    apps::X11Applications desktop(entries, ":65000");
    auto frontmost = desktop.frontmostApplication();
    ASSERT_FALSE(frontmost.ok());
    EXPECT_TRUE(frontmost.error().message.startsWith(QStringLiteral("Could not connect to the X display :65000")))
        << frontmost.error().message.toStdString();
    RunningApplication ghost;
    ghost.windows = {0x200001};
    EXPECT_FALSE(desktop.activate(ghost));
    desktop.unhide(ghost);
    apps::X11ActivationWatcher watcher(entries);
    EXPECT_FALSE(watcher.start(":65000").ok());
}

// A bare X server with no window manager: frontmostApplication, runningApplications and the
// watcher must all report noWindowManager, with the message checked word for word.
TEST(ContextWithoutDesktop, EveryAdapterReportsAMissingWindowManager)
{
    installedApplications();
    QString why;
    const auto bare = test::PrivateXServer::start({}, &why);
    ASSERT_TRUE(bare) << why.toStdString();
    apps::DesktopEntries entries;
    apps::X11Applications desktop(entries, bare->displayName());

    auto frontmost = desktop.frontmostApplication();
    ASSERT_FALSE(frontmost.ok());
    EXPECT_TRUE(AppsPlatformError::is(frontmost.error(), AppsPlatformError::Code::noWindowManager));
    EXPECT_EQ(frontmost.error().message,
              QStringLiteral("No window manager is running on this display, so Pocketwisp cannot tell which applications are open."));
    auto running = desktop.runningApplications(QStringLiteral("org.example.PwEditor"));
    ASSERT_FALSE(running.ok());
    EXPECT_TRUE(AppsPlatformError::is(running.error(), AppsPlatformError::Code::noWindowManager));
    EXPECT_EQ(ContextCaptureService(desktop).captureFrontmostApplication(), CapturedContext::empty());

    RunningApplication unmanaged;
    unmanaged.windows = {0x200001};
    EXPECT_FALSE(desktop.activate(unmanaged));

    apps::X11ActivationWatcher watcher(entries);
    auto watching = watcher.start(bare->displayName());
    ASSERT_FALSE(watching.ok());
    EXPECT_TRUE(AppsPlatformError::is(watching.error(), AppsPlatformError::Code::noWindowManager));
}

// Once the display is gone, the watcher must end up no longer watching on its own.
TEST(ContextWithoutDesktop, TheWatcherStopsQuietlyWhenTheDisplayGoesAway)
{
    installedApplications();
    QString why;
    test::PrivateXServer::Options desktop;
    desktop.windowManager = true;
    auto display = test::PrivateXServer::start(desktop, &why);
    ASSERT_TRUE(display) << why.toStdString();
    apps::DesktopEntries entries;
    apps::X11ActivationWatcher watcher(entries);
    ASSERT_TRUE(watcher.start(display->displayName()).ok());
    // Destroying the server cuts the watcher's connection from under it.
    display.reset();
    EXPECT_TRUE(waitUntil([&] { return !watcher.isWatching(); }));
}

} // namespace
} // namespace pw
