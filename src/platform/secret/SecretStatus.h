#pragma once

#include <glib.h>

#include <cstdint>

namespace pw::secret {

// Status codes of the Secret Service key store. They are this program's own codes (the
// Secret Service has none) and appear in "Keychain error N." messages.
//
//   Code        Meaning
//   0           success
//   1           item not found (no key yet; deleting it counts as done). Never shown.
//   2           locked: the item, or the collection a new key would go to, is locked;
//               unlocking needs the user, and this program never asks
//   3           the service wanted to show a prompt (approval, unlock, new keyring); refused
//   4           no default collection to keep a new key in (making one needs a prompt)
//   5           no D-Bus session bus: neither DBUS_SESSION_BUS_ADDRESS nor
//               $XDG_RUNTIME_DIR/bus (a bus is never launched on demand)
//   6           no Secret Service on the session bus (nothing owns org.freedesktop.secrets)
//   7           an unlocked item came back without its secret value
//   8           the wanted collection does not exist
//   1000 + n    D-Bus error n of GLib's GDBusError (e.g. 1004 no reply, 1009 access denied)
//   2000 + n    libsecret error n of SecretError (1 protocol error, 3 no such object,
//               4 already exists)
//   3000 + n    GIO error n of GIOErrorEnum (e.g. 3024 timed out, 3036 an unregistered
//               D-Bus error name, 3044 connection closed)
//   9999        an error of any other GLib domain
enum Status : std::int32_t {
    success = 0,
    itemNotFound = 1,
    locked = 2,
    promptRefused = 3,
    noDefaultCollection = 4,
    noSessionBus = 5,
    noSecretService = 6,
    noSecretValue = 7,
    noSuchCollection = 8,
    dbusErrorBase = 1000,
    secretErrorBase = 2000,
    ioErrorBase = 3000,
    otherError = 9999,
};

// The status for a GError raised by GLib, GIO or libsecret.
std::int32_t statusFor(const GError* error);

// Statuses after which a fresh connection to the service may succeed (the service restarted,
// the connection dropped).
bool isTransient(std::int32_t status);

} // namespace pw::secret
