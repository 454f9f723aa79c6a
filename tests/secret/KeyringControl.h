#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

typedef struct _GDBusConnection GDBusConnection;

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

// Every function below talks to the test session's bus unless given another connection.

struct ItemCount {
    int unlocked = 0;
    int locked = 0;
};
// Items with these attributes, as the service's SearchItems reports them.
std::optional<ItemCount> items(const QString& service, const QString& account, GDBusConnection* bus = nullptr);
// Paths of the unlocked items with these attributes.
std::optional<QStringList> unlockedItems(const QString& service, const QString& account,
                                         GDBusConnection* bus = nullptr);

// A device-key item as another program would make it: the attributes the provider looks
// for and `secret` as its value. Returns its path.
std::optional<QString> createItem(const QString& collection, const QString& service, const QString& account,
                                  const QByteArray& secret, GDBusConnection* bus = nullptr);
// Deletes every unlocked item with these attributes.
bool deleteItems(const QString& service, const QString& account, GDBusConnection* bus = nullptr);
// The collection behind an alias such as "default".
std::optional<QString> collectionForAlias(const QString& alias, GDBusConnection* bus = nullptr);

} // namespace pw::test::keyring
