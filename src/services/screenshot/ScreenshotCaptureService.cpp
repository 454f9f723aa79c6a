#include "ScreenshotCaptureService.h"

#include "PngEncoding.h"
#include "PreferredDisplay.h"
#include "ScreenshotError.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace pw {

namespace {

// Shows the hidden windows again however the capture ends, also when the caller drops
// the task while it waits for the windows to go.
class ShowAgainOnExit {
public:
    explicit ShowAgainOnExit(std::shared_ptr<OwnWindowHiding> windows) : m_windows(std::move(windows)) {}
    ~ShowAgainOnExit() { m_windows->showOwnWindows(); }
    ShowAgainOnExit(const ShowAgainOnExit&) = delete;
    ShowAgainOnExit& operator=(const ShowAgainOnExit&) = delete;

private:
    std::shared_ptr<OwnWindowHiding> m_windows;
};

QCoro::Task<Result<QImage>> grabWithoutOwnWindows(std::shared_ptr<ScreenReading> screen,
                                                  std::shared_ptr<OwnWindowHiding> ownWindows, QRect area)
{
    ShowAgainOnExit showAgain(ownWindows);
    co_await ownWindows->hideOwnWindows();
    co_return screen->grab(area);
}

} // namespace

QString screenshotTitle(int width, int height)
{
    return QStringLiteral("Screen screenshot (%1\u00D7%2)").arg(width).arg(height);
}

ScreenshotCaptureService::ScreenshotCaptureService(std::shared_ptr<ScreenReading> screen,
                                                   std::shared_ptr<OwnWindowHiding> ownWindows)
    : m_screen(std::move(screen)), m_ownWindows(std::move(ownWindows))
{
}

QCoro::Task<Result<CapturedScreenshot>> ScreenshotCaptureService::captureActiveDisplay(std::optional<std::int32_t> processID)
{
    // Held by the frame so a capture in flight outlives the service that started it.
    const std::shared_ptr<ScreenReading> screen = m_screen;
    const std::shared_ptr<OwnWindowHiding> ownWindows = m_ownWindows;

    Result<ShareableContent> content = screen->shareableContent();
    if (!content)
        co_return content.error();

    const std::optional<ScreenDisplay> display = preferredDisplay(*content, processID, screen->pointerLocation());
    if (!display)
        co_return ScreenshotError::displayUnavailable();

    const QRect area(display->frame.topLeft(),
                     QSize(std::max(1, display->frame.width()), std::max(1, display->frame.height())));
    Result<QImage> image = co_await grabWithoutOwnWindows(screen, ownWindows, area);
    if (!image)
        co_return image.error();

    // A named future: g++ 12 destroys temporaries inside a co_await expression twice.
    auto encoding = QtConcurrent::run(&encodePng, image.value(), screenshotPngCompression);
    const QByteArray png = co_await encoding;
    if (png.isEmpty())
        co_return ScreenshotError::encodingFailed();
    co_return CapturedScreenshot{png, screenshotTitle(display->frame.width(), display->frame.height())};
}

} // namespace pw
