// Resume through the real adapters: EWMH activation, GIO launch and org.freedesktop.Application,
// on a display of the test's own with openbox.
#include "PrivateDesktopSuite.h"
#include "ResumeFakes.h"

#include "platform/apps/AppsPlatformError.h"
#include "platform/apps/DesktopEntries.h"
#include "platform/apps/GioApplicationLauncher.h"
#include "platform/apps/X11Applications.h"
#include "services/context/PocketwispIdentity.h"
#include "services/resume/ResumeError.h"
#include "services/resume/ResumeService.h"
#include "support/Await.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>

namespace pw {
namespace {

using test::activateAndWait;
using test::waitUntil;

// Identifiers of the test applications. installedApplications installs a desktop entry for each
// one, and only the unmanaged one has no StartupWMClass.
const QString kRunningId = QStringLiteral("org.example.PwRunning");
const QString kLaunchId = QStringLiteral("org.example.PwLaunch");
const QString kUnmanagedLaunchId = QStringLiteral("org.example.PwLaunchWithoutManager");

// Adds the test process id, so the D-Bus name cannot clash with another run on the same session
// bus.
QString reopenId()
{
    return QStringLiteral("org.example.PwReopen.p%1").arg(QCoreApplication::applicationPid());
}

// A function-local static, so the entries are installed once, on first use, and shared by every
// test. The suite takes this function as its template argument.
test::TestApplications& installedApplications()
{
    static test::TestApplications applications = [] {
        test::TestApplications a;
        const QString program = test::testWindowProgram();
        // Every entry runs the test window program with its own window class and marker log. An
        // empty log is how the tests prove that nothing was started.
        auto client = [&](const QString& wmClass, const QString& marker) {
            return QStringList{program, QStringLiteral("--class"), wmClass, QStringLiteral("--marker"), a.path(marker)};
        };
        a.install(kRunningId, QStringLiteral("Pw Running"), client(QStringLiteral("pwrunning,PwRunning"), QStringLiteral("running.log")),
                  {QStringLiteral("StartupWMClass=PwRunning")});
        a.install(kLaunchId, QStringLiteral("Pw Launch"), client(QStringLiteral("pwlaunch,PwLaunch"), QStringLiteral("launch.log")),
                  {QStringLiteral("StartupWMClass=PwLaunch")});
        a.install(kUnmanagedLaunchId, QStringLiteral("Pw Launch 2"), client(QStringLiteral("pwlaunch2,PwLaunch2"), QStringLiteral("unmanaged.log")));
        a.install(reopenId(), QStringLiteral("Pw Reopen"), client(QStringLiteral("pwreopen,PwReopen"), QStringLiteral("reopen-launch.log")),
                  {QStringLiteral("StartupWMClass=PwReopen"), QStringLiteral("DBusActivatable=true")});
        // Both Pocketwisp identifiers are installed as launchable entries, so the tests can show
        // resume still never starts or activates them.
        for (const QString& id : {pocketwispReleaseIdentifier(), pocketwispApplicationIdentifier()})
            a.install(id, QStringLiteral("Pocketwisp"), client(QStringLiteral("pocketwisp,Pocketwisp"), QStringLiteral("pocketwisp.log")),
                      {QStringLiteral("StartupWMClass=Pocketwisp")});
        return a;
    }();
    return applications;
}

Thread threadFor(std::optional<QString> name, std::optional<QString> bundle, QList<ThreadAttachment> attachments = {})
{
    Thread thread;
    thread.id = QUuid::createUuid();
    thread.note = QStringLiteral("Pick up here");
    thread.context.applicationName = std::move(name);
    thread.context.bundleIdentifier = std::move(bundle);
    thread.attachments = std::move(attachments);
    return thread;
}

// Real adapters in declaration order: entries before the workspace built from them, the opener
// before the attachments, and the service last.
class ResumeDesktop : public test::PrivateDesktopSuite<installedApplications> {
protected:
    apps::DesktopEntries entries;
    apps::X11Applications workspace{entries};
    apps::GioApplicationLauncher launcher;
    test::FakeOpener opener;
    AttachmentService attachments{opener};
    ResumeService service{workspace, launcher, attachments};
};

// The application runs with two windows, one of them minimised, and a stray window is made active
// first. Resume must then activate one of the application's windows and unminimise the minimised
// one.
TEST_F(ResumeDesktop, BringsARunningApplicationForwardWithAllItsWindows)
{
    test::TestWindowClient app;
    test::TestWindowClient other;
    ASSERT_TRUE(app.start({"--class", "pwrunning,PwRunning", "--windows", "2"}));
    ASSERT_TRUE(other.start({"--class", "stray,Stray"}));
    // The second window of the running application.
    const std::uint32_t minimised = app.windows().at(1);
    ASSERT_TRUE(test::xdotool({QStringLiteral("windowminimize"), QString::number(minimised)}));
    ASSERT_TRUE(waitUntil([&] { return test::isWindowMinimised(minimised); }));
    ASSERT_TRUE(activateAndWait(other.window()));

    auto result = service.resume(threadFor(QStringLiteral("Pw Running"), kRunningId));
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_EQ(*result, QStringLiteral("Returned to Pw Running."));
    // value_or(0) turns "no active window" into an id that is not in the list.
    EXPECT_TRUE(waitUntil([&] { return app.windows().contains(test::activeWindow().value_or(0)); }));
    EXPECT_TRUE(waitUntil([&] { return !test::isWindowMinimised(minimised); }));
    EXPECT_FALSE(test::isWindowMinimised(app.windows().at(0)));
    // It was running: nothing was started.
    EXPECT_TRUE(test::fileLines(installedApplications().path(QStringLiteral("running.log"))).isEmpty());
}

// The second resume comes before the first launch has a window, and must not start a second
// instance. The third comes once the window exists and must only bring it forward.
TEST_F(ResumeDesktop, StartsAnInstalledApplicationOnceAndThenReturnsToIt)
{
    const QString marker = installedApplications().path(QStringLiteral("launch.log"));
    auto first = service.resume(threadFor(QStringLiteral("Pw Launch"), kLaunchId));
    ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
    EXPECT_EQ(*first, QStringLiteral("Opening Pw Launch."));
    // Asked again before its window is there: still one instance.
    auto second = service.resume(threadFor(QStringLiteral("Pw Launch"), kLaunchId));
    ASSERT_TRUE(second.ok()) << second.error().message.toStdString();

    // Waits until the window list reports the launched instance.
    ASSERT_TRUE(waitUntil([&] {
        auto running = workspace.runningApplications(kLaunchId);
        return running.ok() && !running->isEmpty();
    }));
    auto third = service.resume(threadFor(QStringLiteral("Pw Launch"), kLaunchId));
    ASSERT_TRUE(third.ok()) << third.error().message.toStdString();
    EXPECT_EQ(*third, QStringLiteral("Returned to Pw Launch."));
    auto running = workspace.runningApplications(kLaunchId);
    ASSERT_TRUE(running.ok());
    ASSERT_EQ(running->size(), 1);
    EXPECT_TRUE(waitUntil([&] { return running->first().windows.contains(test::activeWindow().value_or(0)); }));

    // Gives any extra instance time to write its start line to the marker before the lines are
    // counted.
    test::spinFor(std::chrono::milliseconds(300));
    // Each started instance writes "start <pid>". mid(6) skips those six characters to get the
    // pid, which is used to end the single instance once the count is checked.
    const QStringList starts = test::fileLines(marker).filter(QStringLiteral("start "));
    ASSERT_EQ(starts.size(), 1) << starts.join(QLatin1Char(',')).toStdString();
    ::kill(starts.first().mid(6).toInt(), SIGTERM);
}

// The application is started by the test itself and owns reopenId on the bus. Resume must reach
// that running instance: its marker gains "activate", and the desktop entry's own log stays empty.
TEST_F(ResumeDesktop, AsksADBusActivatableApplicationToReopen)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs the session bus of the test desktop";
    const QString marker = installedApplications().path(QStringLiteral("reopen.log"));
    test::TestWindowClient app;
    ASSERT_TRUE(app.start({"--class", "pwreopen,PwReopen", "--dbus-name", reopenId(), "--marker", marker}));

    auto result = service.resume(threadFor(QStringLiteral("Pw Reopen"), reopenId()));
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_EQ(*result, QStringLiteral("Returned to Pw Reopen."));
    EXPECT_TRUE(waitUntil([&] { return test::fileLines(marker).contains(QStringLiteral("activate")); }));
    EXPECT_TRUE(waitUntil([&] { return test::activeWindow() == app.window(); }));
    // The running instance answered; nothing new was started.
    EXPECT_EQ(test::fileLines(marker).filter(QStringLiteral("start ")).size(), 1);
    EXPECT_TRUE(test::fileLines(installedApplications().path(QStringLiteral("reopen-launch.log"))).isEmpty());
}

// Pocketwisp has a window and an installed entry, and a stray window holds focus. A thread
// captured from Pocketwisp opens its link instead, and fails with noDestination when it has no
// attachment.
TEST_F(ResumeDesktop, NeverResumesIntoPocketwispAndFallsThroughToTheAttachment)
{
    test::TestWindowClient pocketwisp;
    test::TestWindowClient other;
    ASSERT_TRUE(pocketwisp.start({"--class", "pocketwisp,Pocketwisp"}));
    ASSERT_TRUE(other.start({"--class", "stray,Stray"}));
    ASSERT_TRUE(activateAndWait(other.window()));

    const QUrl plan(QStringLiteral("https://example.org/plan"));
    const Thread captured = threadFor(QStringLiteral("Pocketwisp"), pocketwispReleaseIdentifier(),
                                      {LinkAttachment{QUuid::createUuid(), std::nullopt, plan}});
    auto result = service.resume(captured);
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_EQ(*result, QStringLiteral("Opened https://example.org/plan."));
    EXPECT_EQ(opener.opened, QList<QUrl>{plan});

    auto nowhere = service.resume(threadFor(QStringLiteral("Pocketwisp"), pocketwispReleaseIdentifier()));
    ASSERT_FALSE(nowhere.ok());
    EXPECT_TRUE(ResumeError::is(nowhere.error(), ResumeError::Code::noDestination));

    // An application that is not installed, in a thread with no attachment, gets the same message
    // as having no destination at all.
    auto uninstalled = service.resume(threadFor(QStringLiteral("Gone"), QStringLiteral("org.example.NotInstalled")));
    ASSERT_FALSE(uninstalled.ok());
    EXPECT_EQ(uninstalled.error().message,
              QStringLiteral("This thread has no application or attachment to reopen. Its note is still available here."));

    // Waits, then checks that focus never moved and that Pocketwisp was never launched.
    test::spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(test::activeWindow(), other.window());
    EXPECT_TRUE(test::fileLines(installedApplications().path(QStringLiteral("pocketwisp.log"))).isEmpty());
}

// An X server with no window manager, addressed by display name. The launcher still finds the
// entry, but resume must fail with noWindowManager and start nothing.
TEST(ResumeWithoutWindowManager, ReportsItAndStartsNothing)
{
    // Called only for its side effect: the entries must exist before isInstalled is checked below.
    installedApplications();
    QString why;
    const auto bare = test::PrivateXServer::start({}, &why);
    ASSERT_TRUE(bare) << why.toStdString();

    apps::DesktopEntries entries;
    apps::X11Applications workspace(entries, bare->displayName());
    apps::GioApplicationLauncher launcher;
    test::FakeOpener opener;
    AttachmentService attachments(opener);
    ResumeService service(workspace, launcher, attachments);

    ASSERT_TRUE(launcher.isInstalled(kUnmanagedLaunchId));
    auto result = service.resume(threadFor(QStringLiteral("Pw Launch 2"), kUnmanagedLaunchId));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(AppsPlatformError::is(result.error(), AppsPlatformError::Code::noWindowManager));
    test::spinFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(test::fileLines(installedApplications().path(QStringLiteral("unmanaged.log"))).isEmpty());
}

} // namespace
} // namespace pw
