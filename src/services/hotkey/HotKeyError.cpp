/*
 * Builds the HotKey-domain registration error, putting the window system's status into its
 * message.
 */
#include "HotKeyError.h"

namespace pw {

Error HotKeyError::registration(int status)
{
    return {ErrorDomain::HotKey, static_cast<int>(Code::registration),
            QStringLiteral("Could not register shortcut (%1).").arg(status)};
}

} // namespace pw
