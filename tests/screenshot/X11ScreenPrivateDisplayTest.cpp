/*
 * Runs X11ScreenReader, alone and inside ScreenshotCaptureService, against environments it must
 * cope with. These are no DISPLAY variable, a display nobody serves, a private X server without
 * RandR, a private server with two monitors and no window manager, and a server that dies during
 * use. Failures from listing must reach the capture's error unchanged. The window-manager-free
 * case checks that the process's window is found at its exact frame and that the chosen monitor's
 * picture matches the pattern.
 */
#include "PatternImage.h"
#include "support/PrivateXServer.h"
#include "platform/screen/X11ScreenReader.h"
#include "services/screenshot/ScreenshotCaptureService.h"
#include "support/Await.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

using test::PrivateXServer;

// This process has no windows on the private displays.
struct NoOwnWindows final : OwnWindowHiding {
    // Completes at once, since there is nothing to hide.
    QCoro::Task<> hideOwnWindows() override { co_return; }
    void showOwnWindows() override {}
};

// EXPECT_TRUE records why the server could not start but still returns the null pointer, so the
// caller's ASSERT_TRUE ends the test.
std::unique_ptr<PrivateXServer> startServer(const PrivateXServer::Options& options)
{
    QString why;
    auto server = PrivateXServer::start(options, &why);
    EXPECT_TRUE(server) << why.toStdString();
    return server;
}

// Restores $DISPLAY when the test ends.
class WithoutDisplayVariable {
public:
    // Saves DISPLAY, then unsets it for the object's lifetime; the destructor writes the saved
    // value back.
    WithoutDisplayVariable() : m_saved(qgetenv("DISPLAY")) { qunsetenv("DISPLAY"); }
    ~WithoutDisplayVariable() { qputenv("DISPLAY", m_saved); }
    // Copies are deleted so that only one object restores the variable.
    WithoutDisplayVariable(const WithoutDisplayVariable&) = delete;
    WithoutDisplayVariable& operator=(const WithoutDisplayVariable&) = delete;

private:
    QByteArray m_saved;
};

TEST(X11ScreenWithoutDisplay, everyOperationFailsClearly)
{
    // Must live until the end of the test, so the reader created below sees no DISPLAY.
    WithoutDisplayVariable noDisplay;
    auto screen = std::make_shared<X11ScreenReader>();
    const auto content = screen->shareableContent();
    ASSERT_FALSE(content.ok());
    EXPECT_EQ(content.error().message, QStringLiteral("No X display is available (DISPLAY is not set)."));
    EXPECT_FALSE(screen->pointerLocation());
    EXPECT_FALSE(screen->grab(QRect(0, 0, 10, 10)).ok());

    ScreenshotCaptureService service(screen, std::make_shared<NoOwnWindows>());
    // The capture fails with the listing's message, not with a generic one.
    const auto shot = test::await(service.captureActiveDisplay(std::nullopt));
    ASSERT_FALSE(shot.ok());
    EXPECT_EQ(shot.error().message, content.error().message);
}

TEST(X11ScreenWithoutDisplay, anUnreachableDisplayIsNamed)
{
    // A display number expected to have no server; the error must name it so the user knows which
    // display failed.
    X11ScreenReader screen(":4093");
    const auto content = screen.shareableContent();
    ASSERT_FALSE(content.ok());
    EXPECT_TRUE(content.error().message.contains(QStringLiteral(":4093"))) << content.error().message.toStdString();
}

TEST(X11ScreenWithoutRandr, listingFailsAndTheCaptureSaysWhy)
{
    // "-extension RANDR" starts the server with RandR disabled, so monitor listing has nothing to
    // query.
    auto server = startServer({QSize(800, 600), {QStringLiteral("-extension"), QStringLiteral("RANDR")}, {}, false});
    ASSERT_TRUE(server);
    auto screen = std::make_shared<X11ScreenReader>(server->displayName());
    const auto content = screen->shareableContent();
    ASSERT_FALSE(content.ok());
    EXPECT_EQ(content.error().message, QStringLiteral("The screens cannot be listed: the X server has no RandR extension."));

    ScreenshotCaptureService service(screen, std::make_shared<NoOwnWindows>());
    const auto shot = test::await(service.captureActiveDisplay(std::nullopt));
    ASSERT_FALSE(shot.ok());
    EXPECT_EQ(shot.error().message, content.error().message);
}

// Without a window manager the top-level windows are the clients themselves.
TEST(X11ScreenWithoutWindowManager, findsTheProcesssWindowAndCapturesItsMonitor)
{
    // "-br" gives a black root window, which the pixel check at the end relies on. Two 640-wide
    // monitors split the 1280x800 screen.
    auto server = startServer({QSize(1280, 800), {QStringLiteral("-br")}, {QRect(0, 0, 640, 800), QRect(640, 0, 640, 800)}, false});
    ASSERT_TRUE(server);
    // Mostly on the second monitor: 140 columns on the first, 260 on the second.
    const QRect frame(500, 100, 400, 300);
    auto pattern = test::showPattern(server->displayName(), frame, true);
    ASSERT_TRUE(pattern);

    auto screen = std::make_shared<X11ScreenReader>(server->displayName());
    const auto content = screen->shareableContent();
    ASSERT_TRUE(content.ok()) << content.error().message.toStdString();
    ASSERT_EQ(content->displays.size(), 2);
    EXPECT_EQ(content->displays.at(0).frame, QRect(0, 0, 640, 800));
    EXPECT_EQ(content->displays.at(1).frame, QRect(640, 0, 640, 800));
    const auto own = std::find_if(content->windows.cbegin(), content->windows.cend(),
                                  [&](const ScreenWindow& w) { return w.processID == pattern->pid(); });
    ASSERT_NE(own, content->windows.cend());
    // With no window manager adding decorations, the listed frame equals the requested one
    // exactly.
    EXPECT_EQ(own->frame, frame);

    ScreenshotCaptureService service(screen, std::make_shared<NoOwnWindows>());
    // The window spans columns 500..899: 140 of them (500..639) on the first monitor and 260
    // (640..899) on the second, so the second is captured at 640x800.
    const auto shot = test::await(service.captureActiveDisplay(pattern->pid()));
    ASSERT_TRUE(shot.ok()) << shot.error().message.toStdString();
    EXPECT_EQ(shot->title, QStringLiteral("Screen screenshot (640\u00D7800)"));
    const QImage image = QImage::fromData(shot->data, "PNG");
    ASSERT_EQ(image.size(), QSize(640, 800));
    // The window's part on this monitor, at its place in the picture.
    const QImage visible = image.copy(QRect(0, 100, 260, 300));
    // Screen column 640 is the window's column 140, so the expected part starts 140 columns into
    // the pattern.
    const QImage expected = test::patternImage(frame.size()).copy(QRect(140, 0, 260, 300));
    EXPECT_EQ(test::firstDifference(visible, expected), QString());
    // Row 50 is above the window's top row 100, so only the black root can be there.
    EXPECT_EQ(image.pixel(300, 50) & 0xffffffu, 0u);   // black root around it
}

TEST(X11ScreenWhenTheDisplayGoesAway, failsWithoutHanging)
{
    auto server = startServer({});
    ASSERT_TRUE(server);
    X11ScreenReader screen(server->displayName());
    ASSERT_TRUE(screen.shareableContent().ok());
    // The server dies after one successful listing; the next grab must fail with a lost-connection
    // message rather than block.
    server->kill();
    const auto grabbed = screen.grab(QRect(0, 0, 10, 10));
    ASSERT_FALSE(grabbed.ok());
    EXPECT_EQ(grabbed.error().message, QStringLiteral("The screen's picture could not be read: the connection to the X server was lost."));
    // Later calls connect anew; another session may have taken the display number by now,
    // so only that they return is certain.
    (void)screen.shareableContent();
    (void)screen.pointerLocation();
}

} // namespace
} // namespace pw
