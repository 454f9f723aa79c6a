#pragma once

#include "OwnWindowHiding.h"
#include "ScreenReading.h"
#include "model/ScreenshotCapturing.h"

#include <memory>

namespace pw {

// "Screen screenshot (W×H)" for a display of the given reported size.
QString screenshotTitle(int width, int height);

// Takes a PNG picture of the one display that best shows a process, without Pocketwisp's
// own windows. Keeps nothing between captures.
class ScreenshotCaptureService final : public ScreenshotCapturing {
public:
    ScreenshotCaptureService(std::shared_ptr<ScreenReading> screen, std::shared_ptr<OwnWindowHiding> ownWindows);

    QCoro::Task<Result<CapturedScreenshot>> captureActiveDisplay(std::optional<std::int32_t> processID) override;

private:
    std::shared_ptr<ScreenReading> m_screen;
    std::shared_ptr<OwnWindowHiding> m_ownWindows;
};

} // namespace pw
