/*
 * Tests ExternalContextTracker with a fake capture, whose frontmost context each test sets
 * directly, and a fake notifier that emits application activations on demand. The fixture builds
 * the tracker around the capture and has it observe the notifier before each test body runs. The
 * tests check what a capture receives. An external frontmost application wins and is remembered.
 * With Pocketwisp or nothing in front, the last remembered external activation is used, or the
 * empty context when there is none.
 */
#include "services/context/ExternalContextTracker.h"
#include "services/context/PocketwispIdentity.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// Until a test assigns frontmost, captureFrontmostApplication returns a default-constructed
// context.
class FakeCapture : public ContextCapturing {
public:
    CapturedContext frontmost;
    CapturedContext captureFrontmostApplication() override { return frontmost; }
};

class FakeNotifier : public ApplicationActivationNotifying {
public:
    // The tests read the tracker right after announcing, so they rely on the notice being handled
    // within this call.
    void announce(const std::optional<RunningApplication>& application) { Q_EMIT applicationActivated(application); }
};

RunningApplication application(const QString& name, const QString& bundle, std::int32_t pid)
{
    RunningApplication a;
    a.localizedName = name;
    a.bundleIdentifier = bundle;
    a.processIdentifier = pid;
    // A non-empty title, so that the last test can show the tracker drops it when remembering an
    // activation.
    a.windowTitle = QStringLiteral("some window");
    return a;
}

CapturedContext context(const QString& name, const QString& bundle, std::int32_t pid)
{
    CapturedContext c;
    c.applicationName = name;
    c.bundleIdentifier = bundle;
    c.processIdentifier = pid;
    return c;
}

// Matches this very process: Pocketwisp's identifier and the current pid, which is what the
// tracker must treat as itself.
CapturedContext ownContext()
{
    CapturedContext c;
    c.applicationName = QStringLiteral("Pocketwisp");
    c.bundleIdentifier = pocketwispApplicationIdentifier();
    c.processIdentifier = static_cast<std::int32_t>(currentProcessIdentifier());
    return c;
}

struct ExternalContextTracking : testing::Test {
    FakeCapture capture;
    FakeNotifier notifier;
    // Declared after capture and notifier, so both exist when the tracker is built from capture.
    ExternalContextTracker tracker{capture};
    // Observing in the constructor means every announcement made in a test body reaches the
    // tracker.
    ExternalContextTracking() { tracker.observe(notifier); }
};

TEST_F(ExternalContextTracking, RightAfterLaunchWithPocketwispInFrontACaptureGetsTheEmptyContext)
{
    capture.frontmost = ownContext();
    // No external application was announced, so there is nothing to fall back on.
    EXPECT_EQ(tracker.contextForCapture(), CapturedContext::empty());
}

TEST_F(ExternalContextTracking, ACaptureWithAnotherApplicationInFrontTakesThatApplication)
{
    notifier.announce(application(QStringLiteral("Files"), QStringLiteral("org.gnome.Nautilus"), 10));
    capture.frontmost = context(QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"), 20);
    // The frontmost editor wins over the earlier Files activation and replaces it as the
    // remembered context.
    EXPECT_EQ(tracker.contextForCapture(), capture.frontmost);
    EXPECT_EQ(tracker.lastExternalContext(), capture.frontmost);
}

TEST_F(ExternalContextTracking, ACaptureWithPocketwispInFrontGetsTheApplicationActivatedBeforeIt)
{
    notifier.announce(application(QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"), 20));
    notifier.announce(application(QStringLiteral("Pocketwisp"), pocketwispApplicationIdentifier(),
                                  static_cast<std::int32_t>(currentProcessIdentifier())));
    capture.frontmost = ownContext();
    // Pocketwisp's own activation did not overwrite the editor, so the capture falls back to it.
    EXPECT_EQ(tracker.contextForCapture(), context(QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"), 20));
}

TEST_F(ExternalContextTracking, IgnoresNoticesWithoutAnApplicationAndNoticesForPocketwisp)
{
    const auto editor = application(QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"), 20);
    notifier.announce(editor);
    const CapturedContext remembered = tracker.lastExternalContext();

    notifier.announce(std::nullopt);
    EXPECT_EQ(tracker.lastExternalContext(), remembered);
    // Another program that calls itself Pocketwisp is never remembered either.
    notifier.announce(application(QStringLiteral("Pocketwisp"), QStringLiteral("org.example.Impostor"), 77));
    EXPECT_EQ(tracker.lastExternalContext(), remembered);
    // Pocketwisp's release identifier is ignored even under another name and pid.
    notifier.announce(application(QStringLiteral("Notes"), pocketwispReleaseIdentifier(), 78));
    EXPECT_EQ(tracker.lastExternalContext(), remembered);
}

TEST_F(ExternalContextTracking, NothingInFrontDoesNotForgetTheRememberedApplication)
{
    // Window managers clear the active window for a moment while switching.
    notifier.announce(application(QStringLiteral("Files"), QStringLiteral("org.gnome.Nautilus"), 10));
    capture.frontmost = CapturedContext::empty();
    // An empty frontmost context falls back to Files rather than clearing what was remembered.
    EXPECT_EQ(tracker.contextForCapture(), context(QStringLiteral("Files"), QStringLiteral("org.gnome.Nautilus"), 10));
}

TEST_F(ExternalContextTracking, AnActivatedApplicationIsRememberedWithoutItsWindowTitle)
{
    notifier.announce(application(QStringLiteral("Files"), QStringLiteral("org.gnome.Nautilus"), 10));
    // The announced application carried "some window", yet the remembered context has no title at
    // all.
    EXPECT_FALSE(tracker.lastExternalContext().windowTitle.has_value());
    EXPECT_EQ(tracker.lastExternalContext(), context(QStringLiteral("Files"), QStringLiteral("org.gnome.Nautilus"), 10));
}

} // namespace
} // namespace pw
