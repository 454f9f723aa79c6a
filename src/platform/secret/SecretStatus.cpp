/*
 * Maps GLib, GIO and libsecret errors to the Status codes, and decides which codes are worth a
 * reconnect.
 */
#include "SecretStatus.h"

#include "NoPromptService.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

namespace pw::secret {

std::int32_t statusFor(const GError* error)
{
    if (!error)
        return success;
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            return noSecretService;
        default:
            // A D-Bus code not singled out above is offset into its own range, e.g.
            // G_DBUS_ERROR_NO_REPLY (4) becomes 1004.
            return dbusErrorBase + error->code;
        }
    }
    if (error->domain == SECRET_ERROR)
        return error->code == SECRET_ERROR_IS_LOCKED ? locked : secretErrorBase + error->code;
    if (error->domain == promptRefusedQuark())
        return promptRefused;
    if (error->domain == G_IO_ERROR)
        return ioErrorBase + error->code;
    return otherError;
}

bool isTransient(std::int32_t status)
{
    // Every offset range and otherError lie at or above dbusErrorBase, so 2000+, 3000+ and 9999
    // also count as transient.
    return status == noSecretService || status >= dbusErrorBase;
}

} // namespace pw::secret
