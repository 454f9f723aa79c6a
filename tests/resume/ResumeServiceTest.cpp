/*
 * Unit tests of ResumeService's choices, run against the fakes. When the application is running,
 * its first instance is asked to reopen, then unhidden and activated. When it is only installed,
 * it is launched. Otherwise a single attachment is opened. The messages use the captured name,
 * then the running application's name, then a generic phrase. Pocketwisp's own identifiers, and a
 * captured name of Pocketwisp, never become a destination. A failed window listing stops
 * everything.
 */
#include "ResumeFakes.h"

#include "services/context/PocketwispIdentity.h"
#include "services/resume/AttachmentError.h"
#include "services/resume/ResumeError.h"
#include "services/resume/ResumeService.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// The bundle identifier most threads here were captured from.
const QString kEditorId = QStringLiteral("org.gnome.TextEditor");

// Every thread carries process id 4100. The tests still expect the first running instance to be
// used whatever that id is.
Thread threadWith(std::optional<QString> name, std::optional<QString> bundle, QList<ThreadAttachment> attachments = {})
{
    Thread thread;
    thread.id = QUuid::createUuid();
    thread.note = QStringLiteral("Reply to the review");
    thread.context.applicationName = std::move(name);
    thread.context.bundleIdentifier = std::move(bundle);
    thread.context.processIdentifier = 4100;
    thread.attachments = std::move(attachments);
    return thread;
}

// The window id is derived from the pid, so pid 11 gives window 176 and each instance's window is
// distinct.
RunningApplication runningApp(std::optional<QString> name, std::int32_t pid)
{
    RunningApplication application;
    application.localizedName = std::move(name);
    application.bundleIdentifier = kEditorId;
    application.processIdentifier = pid;
    application.windows = {static_cast<std::uint32_t>(pid) * 16};
    return application;
}

ThreadAttachment link(const QString& url, std::optional<QString> title = {})
{
    return LinkAttachment{QUuid::createUuid(), std::move(title), QUrl(url)};
}

struct ResumeFixture : testing::Test {
    test::FakeWorkspace workspace;
    test::FakeLauncher launcher;
    test::FakeOpener opener;
    AttachmentService attachments{opener};
    ResumeService service{workspace, launcher, attachments};
};

// Two instances and two attachments: only instance 11 is used, and neither link is opened because
// the application itself is the destination.
TEST_F(ResumeFixture, BringsTheFirstRunningInstanceForwardEvenWithSeveralAttachments)
{
    workspace.running[kEditorId] = {runningApp(QStringLiteral("Editor"), 11), runningApp(QStringLiteral("Editor"), 12)};
    launcher.installed << kEditorId;
    const Thread thread = threadWith(QStringLiteral("Text Editor"), kEditorId,
                                     {link(QStringLiteral("https://a.example")), link(QStringLiteral("https://b.example"))});

    auto result = service.resume(thread);
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_EQ(*result, QStringLiteral("Returned to Text Editor."));
    EXPECT_EQ(launcher.calls, QStringList{QStringLiteral("reopen ") + kEditorId});
    // Listing first, then unhide, then activate, all on the first instance.
    EXPECT_EQ(workspace.calls, (QStringList{QStringLiteral("list ") + kEditorId, "unhide 11", "activate 11"}));
    EXPECT_TRUE(opener.opened.isEmpty());
}

// The captured name wins over the running instance's name. Without either, the generic phrase is
// used.
TEST_F(ResumeFixture, NamesTheApplicationFromTheContextThenTheRunningApplicationThenTheFallback)
{
    struct Case {
        std::optional<QString> contextName;
        std::optional<QString> runningName;
        QString status;
    };
    const Case cases[] = {
        {QStringLiteral("Text Editor"), QStringLiteral("gedit"), QStringLiteral("Returned to Text Editor.")},
        {std::nullopt, QStringLiteral("gedit"), QStringLiteral("Returned to gedit.")},
        {std::nullopt, std::nullopt, QStringLiteral("Returned to the captured application.")},
    };
    for (const Case& c : cases) {
        // Replaced on each pass, so each case sees only its own running name.
        workspace.running[kEditorId] = {runningApp(c.runningName, 11)};
        auto result = service.resume(threadWith(c.contextName, kEditorId));
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(*result, c.status);
    }
}

// The failure message takes only the captured name; the running instance's name "gedit" is never
// used.
TEST_F(ResumeFixture, ARefusedActivationNamesTheCapturedApplication)
{
    workspace.activationAccepted = false;
    workspace.running[kEditorId] = {runningApp(QStringLiteral("gedit"), 11)};

    auto named = service.resume(threadWith(QStringLiteral("Text Editor"), kEditorId));
    ASSERT_FALSE(named.ok());
    EXPECT_TRUE(ResumeError::is(named.error(), ResumeError::Code::couldNotActivate));
    EXPECT_EQ(named.error().message, QStringLiteral("Pocketwisp could not bring Text Editor forward. It may no longer be running."));

    // The running application's own name is not used in the failure.
    auto unnamed = service.resume(threadWith(std::nullopt, kEditorId));
    ASSERT_FALSE(unnamed.ok());
    EXPECT_EQ(unnamed.error().message,
              QStringLiteral("Pocketwisp could not bring the captured application forward. It may no longer be running."));
}

// Running the stored reopen callback must unhide and activate the same instance again.
TEST_F(ResumeFixture, TheReopenAnswerBringsTheApplicationForwardAgain)
{
    workspace.running[kEditorId] = {runningApp(QStringLiteral("Editor"), 11)};
    ASSERT_TRUE(service.resume(threadWith(QStringLiteral("Text Editor"), kEditorId)).ok());
    ASSERT_EQ(launcher.pendingReopens.size(), 1);
    // Cleared so that only the callback's own calls are compared.
    workspace.calls.clear();
    launcher.pendingReopens.first()();
    EXPECT_EQ(workspace.calls, (QStringList{"unhide 11", "activate 11"}));
}

// Not running but installed: the application is launched and reported as "Opening", and its link
// stays unopened.
TEST_F(ResumeFixture, StartsAnInstalledApplicationThatIsNotRunning)
{
    launcher.installed << kEditorId;
    auto named = service.resume(threadWith(QStringLiteral("Text Editor"), kEditorId, {link(QStringLiteral("https://a.example"))}));
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(*named, QStringLiteral("Opening Text Editor."));
    auto unnamed = service.resume(threadWith(std::nullopt, kEditorId));
    ASSERT_TRUE(unnamed.ok());
    EXPECT_EQ(*unnamed, QStringLiteral("Opening the captured application."));
    // Two launches, since the fake workspace never starts listing the application as running.
    EXPECT_EQ(launcher.calls, (QStringList{QStringLiteral("launch ") + kEditorId, QStringLiteral("launch ") + kEditorId}));
    EXPECT_TRUE(opener.opened.isEmpty());
}

// A launch error is turned into couldNotActivate instead of an "Opening" status.
TEST_F(ResumeFixture, AStartThatFailsAtOnceIsReportedRatherThanClaimedAsOpening)
{
    launcher.installed << kEditorId;
    launcher.launchResult = Error{ErrorDomain::Platform, 22, QStringLiteral("no such program")};
    auto result = service.resume(threadWith(QStringLiteral("Text Editor"), kEditorId));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(ResumeError::is(result.error(), ResumeError::Code::couldNotActivate));
}

// The listing error's message is passed on word for word, and nothing is launched or opened.
TEST_F(ResumeFixture, WithoutAWindowListNothingIsStartedAndTheReasonIsPassedOn)
{
    launcher.installed << kEditorId;
    workspace.listError = Error{ErrorDomain::Platform, 20, QStringLiteral("No window manager is running.")};
    auto result = service.resume(threadWith(QStringLiteral("Text Editor"), kEditorId, {link(QStringLiteral("https://a.example"))}));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, QStringLiteral("No window manager is running."));
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
}

// The three threads: captured under the release identifier, under the application identifier, and
// under the editor's identifier but with the captured name "Pocketwisp". Each must open its link,
// even though the editor is running.
TEST_F(ResumeFixture, AThreadCapturedFromPocketwispFallsThroughToItsAttachment)
{
    // Pocketwisp is both running and installed here: it must still never be the destination.
    const QStringList ownIds{pocketwispReleaseIdentifier(), pocketwispApplicationIdentifier()};
    for (const QString& id : ownIds) {
        workspace.running[id] = {runningApp(QStringLiteral("Pocketwisp"), 99)};
        launcher.installed << id;
    }
    const Thread threads[] = {
        threadWith(std::nullopt, pocketwispReleaseIdentifier(), {link(QStringLiteral("https://a.example/doc"))}),
        threadWith(QStringLiteral("Notes"), pocketwispApplicationIdentifier(), {link(QStringLiteral("https://a.example/doc"))}),
        threadWith(QStringLiteral("Pocketwisp"), kEditorId, {link(QStringLiteral("https://a.example/doc"))}),
    };
    workspace.running[kEditorId] = {runningApp(QStringLiteral("Editor"), 11)};
    for (const Thread& thread : threads) {
        auto result = service.resume(thread);
        ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
        EXPECT_EQ(*result, QStringLiteral("Opened https://a.example/doc."));
    }
    // No listing, launch or reopen happened for any of the three.
    EXPECT_TRUE(workspace.calls.isEmpty());
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_EQ(opener.opened.size(), 3);
}

// The identifier is neither running nor installed, so the attachments decide. No attachment gives
// the generic failure; a single link opens under its title with the surrounding whitespace
// trimmed; a link with a refused scheme returns the attachment error; two attachments ask the user
// to choose.
TEST_F(ResumeFixture, WithoutADestinationTheAttachmentsDecide)
{
    const QString unknownId = QStringLiteral("org.example.Uninstalled");
    struct Case {
        const char* what;
        Thread thread;
        std::optional<QString> status;
        std::optional<QString> failure;
    };
    const Case cases[] = {
        {"no application, no attachment", threadWith(std::nullopt, std::nullopt), std::nullopt,
         QStringLiteral("This thread has no application or attachment to reopen. Its note is still available here.")},
        {"neither running nor installed, no attachment", threadWith(QStringLiteral("Gone"), unknownId), std::nullopt,
         QStringLiteral("This thread has no application or attachment to reopen. Its note is still available here.")},
        {"one link with a title", threadWith(std::nullopt, unknownId, {link(QStringLiteral("https://a.example"), QStringLiteral("  Design draft \n"))}),
         QStringLiteral("Opened Design draft."), std::nullopt},
        {"one link that may not be opened", threadWith(std::nullopt, std::nullopt, {link(QStringLiteral("mailto:someone@example.org"))}),
         std::nullopt, QStringLiteral("Only http and https links can be opened.")},
        {"two attachments", threadWith(std::nullopt, std::nullopt, {link(QStringLiteral("https://a.example")), link(QStringLiteral("https://b.example"))}),
         std::nullopt, QStringLiteral("This thread has several attachments. Open the thread details and choose the one you want.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = service.resume(c.thread);
        if (c.status) {
            ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
            EXPECT_EQ(*result, *c.status);
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().message, *c.failure);
        }
    }
    // Nothing is launched, since the identifier was never marked as installed.
    EXPECT_TRUE(launcher.calls.isEmpty());
}

} // namespace
} // namespace pw
