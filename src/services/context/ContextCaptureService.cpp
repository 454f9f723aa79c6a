#include "ContextCaptureService.h"

namespace pw {

CapturedContext ContextCaptureService::captureFrontmostApplication()
{
    auto frontmost = m_desktop.frontmostApplication();
    // A desktop that cannot say what is in front is treated like one with nothing in front.
    if (!frontmost.ok() || !frontmost.value())
        return CapturedContext::empty();
    return contextFor(*frontmost.value());
}

CapturedContext ContextCaptureService::contextFor(const RunningApplication& application)
{
    CapturedContext context;
    context.applicationName = application.localizedName;
    context.bundleIdentifier = application.bundleIdentifier;
    context.processIdentifier = application.processIdentifier;
    return context;
}

} // namespace pw
