/*
 * Builds the screenshot service's own errors in the Screenshot domain, each coded from
 * ScreenshotError::Code so ScreenshotError::is can match it, with a fixed message.
 */
#include "ScreenshotError.h"

namespace pw {

Error ScreenshotError::displayUnavailable()
{
    return {ErrorDomain::Screenshot, static_cast<int>(Code::displayUnavailable),
            QStringLiteral("Pocketwisp could not determine which screen to capture.")};
}

Error ScreenshotError::encodingFailed()
{
    return {ErrorDomain::Screenshot, static_cast<int>(Code::encodingFailed),
            QStringLiteral("Pocketwisp could not encode the screenshot.")};
}

// Plain text for display, not an Error: it carries no domain or code.
QString ScreenshotError::accessUnavailableMessage()
{
    return QStringLiteral("Screenshot access is unavailable. Allow screen capture for Pocketwisp in your desktop settings.");
}

} // namespace pw
