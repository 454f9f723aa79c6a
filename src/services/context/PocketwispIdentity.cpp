/*
 * Answers who Pocketwisp is at run time: the application IDs come from build-time macros, the
 * process from Qt, and isPocketwisp matches a captured context against the process, the release ID
 * and the fixed name.
 */
#include "PocketwispIdentity.h"

#include <QCoreApplication>

namespace pw {

QString pocketwispReleaseIdentifier()
{
    return QStringLiteral(POCKETWISP_RELEASE_ID);
}

QString pocketwispApplicationIdentifier()
{
    return QStringLiteral(POCKETWISP_APP_ID);
}

std::int64_t currentProcessIdentifier()
{
    return QCoreApplication::applicationPid();
}

bool isPocketwisp(const CapturedContext& context)
{
    return isPocketwisp(context, currentProcessIdentifier());
}

bool isPocketwisp(const CapturedContext& context, std::int64_t ownProcessIdentifier)
{
    // Any one matching field is enough; a field the context lacks never matches, so a context with
    // nothing set is not Pocketwisp.
    if (context.processIdentifier && *context.processIdentifier == ownProcessIdentifier)
        return true;
    if (context.bundleIdentifier && *context.bundleIdentifier == pocketwispReleaseIdentifier())
        return true;
    return context.applicationName && *context.applicationName == QLatin1String("Pocketwisp");
}

} // namespace pw
