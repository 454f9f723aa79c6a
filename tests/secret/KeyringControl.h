#pragma once

#include <QString>

#include <optional>

// Drives the test session's GNOME Keyring directly over D-Bus, independently of the code
// under test: private collections to lock and unlock, and a look at which items exist.
namespace pw::test::keyring {

// True inside the private headless session of scripts/test.sh. Tests that touch a keyring
// run only there, so they never reach the real user's keyring.
bool inTestSession();

// A new collection with the password "test", not the default one, so locking it cannot
// disturb other tests using the keyring at the same time. Returns its object path.
std::optional<QString> createCollection(const QString& label);
bool deleteCollection(const QString& path);
// Secret Service Lock(), which never prompts.
bool lock(const QString& path);
// The harness's own unlock script (gnome-keyring's master-password interface), no prompt.
bool unlock(const QString& path);
std::optional<bool> isLocked(const QString& path);

struct ItemCount {
    int unlocked = 0;
    int locked = 0;
};
// Items with these attributes, as the service's SearchItems reports them.
std::optional<ItemCount> items(const QString& service, const QString& account);

} // namespace pw::test::keyring
