/*
 * Builds the Linux screenshot service from an X11 screen reader on the default display and a hider
 * for this program's Qt windows.
 */
#include "LinuxScreenshotService.h"

#include "QtOwnWindowHider.h"
#include "X11ScreenReader.h"

namespace pw {

std::shared_ptr<ScreenshotCaptureService> makeLinuxScreenshotService()
{
    return std::make_shared<ScreenshotCaptureService>(std::make_shared<X11ScreenReader>(),
                                                      std::make_shared<QtOwnWindowHider>());
}

} // namespace pw
