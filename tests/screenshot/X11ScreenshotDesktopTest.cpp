#include "PatternImage.h"
#include "support/PrivateXServer.h"
#include "platform/screen/QtOwnWindowHider.h"
#include "platform/screen/X11ScreenReader.h"
#include "platform/x11/Xcb.h"
#include "services/screenshot/PreferredDisplay.h"
#include "services/screenshot/ScreenshotCaptureService.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <gtest/gtest.h>

// These run in the shared test session: one 2880x900 screen split into two 1440x900 RandR
// monitors, LEFT at 0,0 and RIGHT at 1440,0, with openbox managing windows.
namespace pw {
namespace {

const QRect leftMonitor(0, 0, 1440, 900);
const QRect rightMonitor(1440, 0, 1440, 900);
constexpr QRgb magenta = 0xffff00ffu;

// Polls with the event loop turning until the condition holds or 10 s pass.
template <typename Condition>
bool eventually(Condition condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        test::spinFor(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(X11ScreenOnTheTestDesktop, listsTheTwoRandrMonitors)
{
    X11ScreenReader screen;
    const auto content = screen.shareableContent();
    ASSERT_TRUE(content.ok()) << content.error().message.toStdString();
    ASSERT_EQ(content->displays.size(), 2);
    EXPECT_EQ(content->displays.at(0), (ScreenDisplay{"LEFT", leftMonitor}));
    EXPECT_EQ(content->displays.at(1), (ScreenDisplay{"RIGHT", rightMonitor}));
}

TEST(X11ScreenOnTheTestDesktop, capturesTheMonitorPixelExactWithoutOwnWindows)
{
    auto backdrop = test::showPattern({}, rightMonitor, false);
    ASSERT_TRUE(backdrop);

    // A panel of this process over the pattern, as the capture panel would be.
    QWidget panel(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    panel.setAutoFillBackground(true);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(magenta));
    panel.setPalette(palette);
    panel.setGeometry(rightMonitor.x() + 300, 200, 320, 240);
    panel.show();

    auto screen = std::make_shared<X11ScreenReader>();
    ASSERT_TRUE(eventually([&] {
        const auto raw = screen->grab(rightMonitor);
        return raw.ok() && test::countPixels(*raw, magenta) > 10000;
    })) << "the panel never showed over the pattern";

    // The pointer decides: no process is given.
    ASSERT_TRUE(test::runOn({}, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("2000"), QStringLiteral("450")}));
    ASSERT_TRUE(eventually([&] { return screen->pointerLocation() == QPoint(2000, 450); }));

    ScreenshotCaptureService service(screen, std::make_shared<QtOwnWindowHider>());
    const auto shot = test::await(service.captureActiveDisplay(std::nullopt));
    ASSERT_TRUE(shot.ok()) << shot.error().message.toStdString();
    EXPECT_EQ(shot->title, QStringLiteral("Screen screenshot (1440\u00D7900)"));
    const QImage image = QImage::fromData(shot->data, "PNG");
    EXPECT_EQ(test::countPixels(image, magenta), 0);
    EXPECT_EQ(test::firstDifference(image, test::patternImage(rightMonitor.size())), QString());

    // The panel is back on screen afterwards.
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(eventually([&] {
        const auto raw = screen->grab(rightMonitor);
        return raw.ok() && test::countPixels(*raw, magenta) > 10000;
    }));
}

// The frame a window covers on screen, decorations included, and its client area.
struct Placement {
    QRect frame;
    QRect client;
};

struct SpreadCase {
    const char* name;
    QRect requested;
    QPoint pointer;     // on the other monitor, so the window has to decide
    QByteArray expected;
};

void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class WindowOverTwoMonitors : public testing::TestWithParam<SpreadCase> {};

TEST_P(WindowOverTwoMonitors, theMonitorWithTheLargerPartIsChosen)
{
    const SpreadCase& c = GetParam();
    auto client = test::showPattern({}, c.requested, true);
    ASSERT_TRUE(client);

    X11ScreenReader screen;
    std::optional<ShareableContent> content;
    std::optional<ScreenWindow> found;
    // The window manager may still be decorating and placing the window when the client
    // is ready: wait until it is framed where it asked to be.
    const std::int64_t requestedArea = std::int64_t(c.requested.width()) * c.requested.height();
    ASSERT_TRUE(eventually([&] {
        auto listed = screen.shareableContent();
        if (!listed)
            return false;
        found.reset();
        for (const ScreenWindow& w : listed->windows) {
            if (w.processID == client->pid() && w.frame.width() > c.requested.width()
                && overlapArea(w.frame, c.requested) * 10 >= requestedArea * 9)
                found = w;
        }
        content = *listed;
        return found.has_value();
    })) << "the client's decorated window was not listed at its place";

    // Decorations are part of the frame: it holds the client area and is larger.
    auto connection = x11::Connection::open();
    ASSERT_TRUE(connection.ok());
    xcb_connection_t* xc = (*connection)->get();
    x11::XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        xc, xcb_translate_coordinates(xc, client->window, (*connection)->root(), 0, 0), nullptr));
    ASSERT_TRUE(origin);
    const QRect clientArea(origin->dst_x, origin->dst_y, c.requested.width(), c.requested.height());
    EXPECT_TRUE(found->frame.contains(clientArea)) << found->frame.x() << "," << found->frame.y();
    EXPECT_GT(found->frame.height(), clientArea.height());

    const auto chosen = preferredDisplay(*content, client->pid(), c.pointer);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->identifier, c.expected)
        << "frame " << found->frame.x() << "," << found->frame.y() << " " << found->frame.width() << "x" << found->frame.height();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowOverTwoMonitors,
    testing::Values(SpreadCase{"mostlyLeft", QRect(940, 100, 800, 400), QPoint(2000, 450), "LEFT"},
                    SpreadCase{"mostlyRight", QRect(1240, 100, 800, 400), QPoint(200, 450), "RIGHT"}),
    [](const testing::TestParamInfo<SpreadCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pw
