#include "ExternalContextTracker.h"

#include "services/context/ContextCaptureService.h"
#include "services/context/PocketwispIdentity.h"

namespace pw {

ExternalContextTracker::ExternalContextTracker(ContextCapturing& capture, QObject* parent)
    : QObject(parent), m_capture(capture)
{
}

void ExternalContextTracker::observe(ApplicationActivationNotifying& notifier)
{
    connect(&notifier, &ApplicationActivationNotifying::applicationActivated, this,
            &ExternalContextTracker::workspaceDidActivate);
}

void ExternalContextTracker::refreshFromFrontmost()
{
    remember(m_capture.captureFrontmostApplication());
}

CapturedContext ExternalContextTracker::contextForCapture()
{
    refreshFromFrontmost();
    return m_last;
}

void ExternalContextTracker::workspaceDidActivate(const std::optional<RunningApplication>& application)
{
    if (!application)
        return;
    remember(ContextCaptureService::contextFor(*application));
}

void ExternalContextTracker::remember(const CapturedContext& context)
{
    // An empty reading means nothing was in front at that instant (window managers clear
    // the active window while switching); it must not wipe what was remembered.
    if (context == CapturedContext::empty() || isPocketwisp(context))
        return;
    m_last = context;
}

} // namespace pw
