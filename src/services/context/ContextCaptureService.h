#pragma once

#include "services/context/ContextCapturing.h"
#include "services/context/FrontmostApplicationProviding.h"

namespace pw {

// Describes the frontmost application from what the desktop reports about it.
class ContextCaptureService : public ContextCapturing {
public:
    explicit ContextCaptureService(FrontmostApplicationProviding& desktop) : m_desktop(desktop) {}

    CapturedContext captureFrontmostApplication() override;

    // Name, application ID and process of an application; never its window title.
    static CapturedContext contextFor(const RunningApplication& application);

private:
    FrontmostApplicationProviding& m_desktop;
};

} // namespace pw
