#pragma once

#include "model/Result.h"
#include "model/Thread.h"
#include "services/resume/ApplicationLaunching.h"
#include "services/resume/AttachmentService.h"
#include "services/resume/WorkspaceApplications.h"

#include <optional>

namespace pw {

// Takes the user back to a thread: brings its application forward (starting it when it is
// installed but not running) or, without one, opens its only attachment. Returns a short
// text saying what happened. Main thread only; the interfaces it is given outlive it and
// any reopen request it left pending.
class ResumeService {
public:
    ResumeService(WorkspaceApplications& workspace, ApplicationLaunching& launcher, AttachmentService& attachments)
        : m_workspace(workspace), m_launcher(launcher), m_attachments(attachments)
    {
    }

    Result<QString> resume(const Thread& thread);

    // The application a thread returns to; never Pocketwisp itself, whichever build.
    static std::optional<QString> externalBundleIdentifier(const CapturedContext& context);

private:
    Result<QString> returnTo(const RunningApplication& application, const QString& bundleIdentifier, const CapturedContext& context);
    void requestCooperativeReopen(const RunningApplication& application, const QString& bundleIdentifier);
    Result<QString> openOnlyAttachment(const Thread& thread);

    WorkspaceApplications& m_workspace;
    ApplicationLaunching& m_launcher;
    AttachmentService& m_attachments;
};

} // namespace pw
