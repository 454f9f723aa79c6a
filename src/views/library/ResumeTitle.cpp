#include "ResumeTitle.h"

namespace pw::library {

QString resumeTitle(const Thread& thread)
{
    const auto& application = thread.context.applicationName;
    // Exact comparison: only the program's own name means "no application to go back to".
    if (application && *application != QStringLiteral("Pocketwisp"))
        return QStringLiteral("Resume in ") + *application;
    if (thread.attachments.size() == 1)
        return QStringLiteral("Open ") + thread.attachments.first().displayName();
    return QStringLiteral("Resume");
}

} // namespace pw::library
