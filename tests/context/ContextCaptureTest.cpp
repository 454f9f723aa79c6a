/*
 * Checks how ContextCaptureService turns the frontmost application that a
 * FrontmostApplicationProviding reports into a CapturedContext, and how isPocketwisp decides
 * whether a context belongs to this application. FakeDesktop hands back a preset answer: an
 * application, nothing, or an error. The service copies name, identifier and process, leaves
 * absent fields absent, never keeps the window title, and gives the empty context whenever it has
 * no application. Identity matches on the process id, the exact release identifier or the exact
 * name.
 */
#include "services/context/ContextCaptureService.h"
#include "services/context/PocketwispIdentity.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

class FakeDesktop : public FrontmostApplicationProviding {
public:
    // By default the answer is a success with no application in front.
    Result<std::optional<RunningApplication>> answer = std::optional<RunningApplication>{};
    Result<std::optional<RunningApplication>> frontmostApplication() override { return answer; }
};

// The window title and window list are set on the application but must not reach the context.
TEST(ContextCaptureService, TakesNameIdentifierAndProcessButNeverTheWindowTitle)
{
    FakeDesktop desktop;
    RunningApplication editor;
    editor.localizedName = QStringLiteral("Text Editor");
    editor.bundleIdentifier = QStringLiteral("org.gnome.TextEditor");
    editor.processIdentifier = 4242;
    editor.windowTitle = QStringLiteral("notes.txt");
    editor.windows = {0x400001};
    desktop.answer = std::optional<RunningApplication>(editor);

    const CapturedContext context = ContextCaptureService(desktop).captureFrontmostApplication();
    EXPECT_EQ(context.applicationName, QStringLiteral("Text Editor"));
    EXPECT_EQ(context.bundleIdentifier, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(context.processIdentifier, 4242);
    EXPECT_FALSE(context.windowTitle.has_value());
}

// Only the process id is set, so every other field must stay unset rather than empty.
TEST(ContextCaptureService, KeepsAbsentFieldsAbsent)
{
    FakeDesktop desktop;
    RunningApplication bare;
    bare.processIdentifier = 7;
    desktop.answer = std::optional<RunningApplication>(bare);
    CapturedContext expected;
    expected.processIdentifier = 7;
    EXPECT_EQ(ContextCaptureService(desktop).captureFrontmostApplication(), expected);
}

// Nothing in front and a desktop error lead to the same empty context; the error is not passed on.
TEST(ContextCaptureService, GivesTheEmptyContextWhenNothingIsInFrontOrTheDesktopCannotTell)
{
    FakeDesktop desktop;
    EXPECT_EQ(ContextCaptureService(desktop).captureFrontmostApplication(), CapturedContext::empty());
    desktop.answer = Error{ErrorDomain::Platform, 20, QStringLiteral("No window manager")};
    EXPECT_EQ(ContextCaptureService(desktop).captureFrontmostApplication(), CapturedContext::empty());
}

struct IdentityCase {
    const char* what;
    CapturedContext context;
    bool pocketwisp;
};

// Builds a context from just the three fields isPocketwisp looks at.
CapturedContext makeContext(std::optional<QString> name, std::optional<QString> bundle, std::optional<std::int32_t> pid)
{
    CapturedContext c;
    c.applicationName = std::move(name);
    c.bundleIdentifier = std::move(bundle);
    c.processIdentifier = pid;
    return c;
}

// A match on the own process id, the exact release identifier or the exact name "Pocketwisp" is
// enough, even alongside another name or identifier; a suffix on the identifier or a change of
// letter case is not.
TEST(PocketwispIdentity, RecognisesItsOwnProcessReleaseIdentifierAndName)
{
    constexpr std::int64_t ownPid = 31337;
    const QString release = QStringLiteral("org.pocketwisp.Pocketwisp");
    const IdentityCase cases[] = {
        {"own process, nothing else", makeContext({}, {}, 31337), true},
        {"own process under another name", makeContext(QStringLiteral("Firefox"), QStringLiteral("firefox"), 31337), true},
        {"release identifier", makeContext({}, release, 12), true},
        {"debug identifier from another process", makeContext({}, release + QStringLiteral(".debug"), 12), false},
        {"name only", makeContext(QStringLiteral("Pocketwisp"), {}, {}), true},
        {"another application named Pocketwisp", makeContext(QStringLiteral("Pocketwisp"), QStringLiteral("org.example.Fake"), 99), true},
        {"name in other letter case", makeContext(QStringLiteral("pocketwisp"), {}, {}), false},
        {"identifier in other letter case", makeContext({}, QStringLiteral("org.pocketwisp.pocketwisp"), {}), false},
        {"another application", makeContext(QStringLiteral("Files"), QStringLiteral("org.gnome.Nautilus"), 55), false},
        {"empty context", CapturedContext::empty(), false},
    };
    EXPECT_EQ(pocketwispReleaseIdentifier(), release);
    for (const auto& c : cases)
        EXPECT_EQ(isPocketwisp(c.context, ownPid), c.pocketwisp) << c.what;
}

TEST(PocketwispIdentity, UsesTheRunningProcessByDefault)
{
    // Without an explicit id, isPocketwisp compares against the id of the running process.
    EXPECT_TRUE(isPocketwisp(makeContext({}, {}, static_cast<std::int32_t>(currentProcessIdentifier()))));
}

} // namespace
} // namespace pw
