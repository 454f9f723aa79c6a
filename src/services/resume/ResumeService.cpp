#include "ResumeService.h"

#include "services/context/PocketwispIdentity.h"
#include "services/resume/ResumeError.h"

namespace pw {

namespace {

QString fallbackName()
{
    return QStringLiteral("the captured application");
}

QString nameFor(const CapturedContext& context)
{
    return context.applicationName.value_or(fallbackName());
}

} // namespace

std::optional<QString> ResumeService::externalBundleIdentifier(const CapturedContext& context)
{
    if (!context.bundleIdentifier)
        return std::nullopt;
    const QString& id = *context.bundleIdentifier;
    if (id == pocketwispReleaseIdentifier() || id == pocketwispApplicationIdentifier())
        return std::nullopt;
    if (context.applicationName == QStringLiteral("Pocketwisp"))
        return std::nullopt;
    return id;
}

Result<QString> ResumeService::resume(const Thread& thread)
{
    const CapturedContext& context = thread.context;
    if (const auto bundleIdentifier = externalBundleIdentifier(context)) {
        auto running = m_workspace.runningApplications(*bundleIdentifier);
        // Without a window list nobody can tell whether the application runs; starting it
        // anyway could open a second instance.
        if (!running.ok())
            return running.error();
        if (!running->isEmpty())
            return returnTo(running->first(), *bundleIdentifier, context);
        if (m_launcher.isInstalled(*bundleIdentifier)) {
            // The launch is not waited for; only a start that failed at once is reported,
            // rather than claiming that the application is opening.
            if (auto launched = m_launcher.launch(*bundleIdentifier); !launched.ok())
                return ResumeError::couldNotActivate(nameFor(context));
            return QStringLiteral("Opening ") + nameFor(context) + QStringLiteral(".");
        }
    }
    return openOnlyAttachment(thread);
}

Result<QString> ResumeService::returnTo(const RunningApplication& application, const QString& bundleIdentifier,
                                        const CapturedContext& context)
{
    requestCooperativeReopen(application, bundleIdentifier);
    m_workspace.unhide(application);
    if (!m_workspace.activate(application))
        return ResumeError::couldNotActivate(nameFor(context));
    const QString name = context.applicationName.value_or(application.localizedName.value_or(fallbackName()));
    return QStringLiteral("Returned to ") + name + QStringLiteral(".");
}

void ResumeService::requestCooperativeReopen(const RunningApplication& application, const QString& bundleIdentifier)
{
    // The answer arrives after resume has returned, so the callback holds copies only and
    // the workspace, which outlives this service.
    WorkspaceApplications* workspace = &m_workspace;
    m_launcher.requestReopen(bundleIdentifier, [workspace, application] {
        workspace->unhide(application);
        workspace->activate(application);
    });
}

Result<QString> ResumeService::openOnlyAttachment(const Thread& thread)
{
    if (thread.attachments.isEmpty())
        return ResumeError::noDestination();
    if (thread.attachments.size() > 1)
        return ResumeError::chooseAttachment();
    const ThreadAttachment& attachment = thread.attachments.first();
    if (auto opened = m_attachments.open(attachment); !opened.ok())
        return opened.error();
    return QStringLiteral("Opened ") + attachment.displayName() + QStringLiteral(".");
}

} // namespace pw
