/*
 * Builds the Platform-domain errors for finding and starting applications, each with its numeric
 * code and a readable message.
 */
#include "AppsPlatformError.h"

namespace pw {

Error AppsPlatformError::noWindowManager()
{
    return Error{ErrorDomain::Platform, static_cast<int>(Code::noWindowManager),
                 QStringLiteral("No window manager is running on this display, so Pocketwisp cannot tell which applications are open.")};
}

Error AppsPlatformError::connectionLost()
{
    return Error{ErrorDomain::Platform, static_cast<int>(Code::connectionLost),
                 QStringLiteral("The connection to the X display was lost.")};
}

// %1 takes the application ID and %2 the reason, in that order.
Error AppsPlatformError::launchFailed(const QString& bundleIdentifier, const QString& reason)
{
    return Error{ErrorDomain::Platform, static_cast<int>(Code::launchFailed),
                 QStringLiteral("The application %1 could not be started: %2").arg(bundleIdentifier, reason)};
}

} // namespace pw
