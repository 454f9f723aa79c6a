#pragma once

#include "services/screenshot/ScreenshotCaptureService.h"

#include <memory>

namespace pw {

// The screenshot service on the running X display, hiding this program's Qt windows.
std::shared_ptr<ScreenshotCaptureService> makeLinuxScreenshotService();

} // namespace pw
