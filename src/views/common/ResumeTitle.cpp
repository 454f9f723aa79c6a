#include "ResumeTitle.h"

namespace pw {

QString resumeTitle(const Thread& thread)
{
    // A blank name would read "Resume in "; it names no application, so it counts as none.
    const std::optional<QString> application = nonEmpty(thread.context.applicationName);
    // Exact and case-sensitive: only the program's own name is skipped.
    if (application && *application != QStringLiteral("Pocketwisp"))
        return QStringLiteral("Resume in ") + *application;
    if (thread.attachments.size() == 1)
        return QStringLiteral("Open ") + thread.attachments.first().displayName();
    return QStringLiteral("Resume");
}

} // namespace pw
