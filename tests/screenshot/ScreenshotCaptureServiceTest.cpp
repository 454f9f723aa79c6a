/*
 * Tests ScreenshotCaptureService with fakes for screen reading and for hiding this process's own
 * windows. Both fakes append to one log, so a test can check the order of hide, grab and show.
 * Captures are run to completion with test::await. The tests then check which area was grabbed,
 * the title, the PNG bytes pixel by pixel, and how errors are reported.
 */
#include "services/screenshot/ScreenshotCaptureService.h"
#include "services/screenshot/ScreenshotError.h"
#include "support/Await.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

namespace pw {
namespace {

// A screen whose pixels at (x, y) are a function of the desktop position, so a grab of the
// wrong area or size is visible in the picture.
QRgb desktopPixel(int x, int y) { return qRgb(x & 0xff, y & 0xff, (x * 3 + y) & 0xff); }

// Returns the configured content and pointer as given; grab records its area and then returns, in
// this order of precedence, the configured error, a null image, or a synthetic picture of that
// area.
struct FakeScreen final : ScreenReading {
    Result<ShareableContent> content;
    std::optional<QPoint> pointer;
    std::optional<Error> grabError;
    bool nullImage = false;
    // Points at the fixture's log, which the constructor sets before any call; grab and the hiding
    // fake write to it unconditionally.
    QStringList* log = nullptr;
    QList<QRect> grabbed;

    Result<ShareableContent> shareableContent() override { return content; }
    std::optional<QPoint> pointerLocation() override { return pointer; }
    Result<QImage> grab(const QRect& area) override
    {
        // The call is logged before any failure is returned, so failing grabs still show up
        // between hide and show.
        log->append(QStringLiteral("grab"));
        grabbed.append(area);
        if (grabError)
            return *grabError;
        if (nullImage)
            return QImage();
        // Pixels come from desktop coordinates, so a grab at (64, 0) starts with desktopPixel(64,
        // 0), not desktopPixel(0, 0).
        QImage image(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                image.setPixel(x, y, desktopPixel(area.x() + x, area.y() + y));
        return image;
    }
};

struct FakeOwnWindows final : OwnWindowHiding {
    QStringList* log = nullptr;
    QCoro::Task<> hideOwnWindows() override
    {
        log->append(QStringLiteral("hide"));
        co_return;
    }
    void showOwnWindows() override { log->append(QStringLiteral("show")); }
};

class ScreenshotCaptureServiceTest : public testing::Test {
protected:
    // Default desktop: LEFT 64x48 at 0,0 and RIGHT 40x30 at 64,0, with process 42's window at
    // 70..89 × 5..24, wholly on RIGHT. The pointer at 10,10 is on LEFT, so a capture for 42 that
    // picks RIGHT must be following the window.
    ScreenshotCaptureServiceTest()
    {
        screen->log = &log;
        ownWindows->log = &log;
        screen->content = ShareableContent{{{"LEFT", QRect(0, 0, 64, 48)}, {"RIGHT", QRect(64, 0, 40, 30)}},
                                           {{42, QRect(70, 5, 20, 20)}}};
        screen->pointer = QPoint(10, 10);
    }

    Result<CapturedScreenshot> capture(std::optional<std::int32_t> pid)
    {
        return test::await(service.captureActiveDisplay(pid));
    }

    QStringList log;
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
    std::shared_ptr<FakeOwnWindows> ownWindows = std::make_shared<FakeOwnWindows>();
    // Declared after log, screen and ownWindows, so those are initialised before the service is
    // built from them.
    ScreenshotCaptureService service{screen, ownWindows};
};

TEST_F(ScreenshotCaptureServiceTest, capturesTheProcesssDisplayAsPngWithoutOwnWindows)
{
    const auto shot = capture(42);
    ASSERT_TRUE(shot.ok()) << shot.error().message.toStdString();
    // The title carries the display's size with a multiplication sign (U+00D7) between width and
    // height.
    EXPECT_EQ(shot->title, QStringLiteral("Screen screenshot (40\u00D730)"));
    EXPECT_EQ(screen->grabbed, QList<QRect>{QRect(64, 0, 40, 30)});
    // Own windows are off the screen exactly while the picture is taken.
    EXPECT_EQ(log, QStringList({"hide", "grab", "show"}));

    // The eight PNG signature bytes.
    ASSERT_TRUE(shot->data.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage decoded = QImage::fromData(shot->data, "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(decoded.size(), QSize(40, 30));
    // Each decoded pixel must equal the desktop pixel 64 columns to the right, which proves both
    // the area and the lossless encoding.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(decoded.pixel(x, y), desktopPixel(64 + x, y)) << x << "," << y;
}

TEST_F(ScreenshotCaptureServiceTest, withoutProcessThePointersDisplayIsCaptured)
{
    // Column 80 lies in RIGHT (64..103), so the pointer alone must select RIGHT.
    screen->pointer = QPoint(80, 20);
    const auto shot = capture(std::nullopt);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(screen->grabbed, QList<QRect>{QRect(64, 0, 40, 30)});
}

TEST_F(ScreenshotCaptureServiceTest, oneImagePixelPerReportedUnit)
{
    screen->content = ShareableContent{{{"BUILTIN", QRect(0, 0, 1512, 982)}}, {}};
    const auto shot = capture(std::nullopt);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot->title, QStringLiteral("Screen screenshot (1512\u00D7982)"));
    EXPECT_EQ(QImage::fromData(shot->data, "PNG").size(), QSize(1512, 982));
}

TEST_F(ScreenshotCaptureServiceTest, aDisplayReportedWithoutSizeStillGivesOnePixel)
{
    // A zero-sized display is grabbed as a 1x1 area at its origin, while the title still reports
    // 0×0.
    screen->content = ShareableContent{{{"ODD", QRect(3, 4, 0, 0)}}, {}};
    const auto shot = capture(std::nullopt);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(screen->grabbed, QList<QRect>{QRect(3, 4, 1, 1)});
    EXPECT_EQ(shot->title, QStringLiteral("Screen screenshot (0\u00D70)"));
}

TEST_F(ScreenshotCaptureServiceTest, noDisplayIsDisplayUnavailable)
{
    // Windows without any display: the choice fails before anything is hidden or grabbed.
    screen->content = ShareableContent{{}, {{42, QRect(0, 0, 10, 10)}}};
    const auto shot = capture(42);
    ASSERT_FALSE(shot.ok());
    EXPECT_TRUE(ScreenshotError::is(shot.error(), ScreenshotError::Code::displayUnavailable));
    EXPECT_EQ(shot.error().message, QStringLiteral("Pocketwisp could not determine which screen to capture."));
    EXPECT_TRUE(log.isEmpty());   // nothing hidden, nothing grabbed
}

TEST_F(ScreenshotCaptureServiceTest, failuresOfTheWindowSystemPassUnchanged)
{
    // An Error built from domain, code and message; the service must pass it on as is, not wrap it
    // in a ScreenshotError.
    const Error listing{ErrorDomain::Platform, 2, QStringLiteral("The screens cannot be listed: no RandR.")};
    screen->content = listing;
    auto shot = capture(42);
    ASSERT_FALSE(shot.ok());
    EXPECT_EQ(shot.error(), listing);
    EXPECT_EQ(shot.error().message, listing.message);

    // The same fixture is reused for a failing grab; clearing the log keeps only this capture's
    // calls.
    screen->content = ShareableContent{{{"LEFT", QRect(0, 0, 64, 48)}}, {}};
    const Error grabbing{ErrorDomain::Platform, 3, QStringLiteral("The screen's picture could not be read.")};
    screen->grabError = grabbing;
    log.clear();
    shot = capture(42);
    ASSERT_FALSE(shot.ok());
    EXPECT_EQ(shot.error().message, grabbing.message);
    EXPECT_EQ(log, QStringList({"hide", "grab", "show"}));   // own windows come back after a failure too
}

TEST_F(ScreenshotCaptureServiceTest, anImageThatCannotBeEncodedIsEncodingFailed)
{
    // A null QImage cannot be encoded as PNG, which the service must report as encodingFailed.
    screen->nullImage = true;
    const auto shot = capture(42);
    ASSERT_FALSE(shot.ok());
    EXPECT_TRUE(ScreenshotError::is(shot.error(), ScreenshotError::Code::encodingFailed));
    EXPECT_EQ(shot.error().message, QStringLiteral("Pocketwisp could not encode the screenshot."));
}

TEST(ScreenshotErrorText, accessMessageNamesTheDesktopSettings)
{
    EXPECT_EQ(ScreenshotError::accessUnavailableMessage(),
              QStringLiteral("Screenshot access is unavailable. Allow screen capture for Pocketwisp in your desktop settings."));
}

} // namespace
} // namespace pw
