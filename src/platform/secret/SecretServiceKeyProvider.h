#pragma once

#include "platform/glib/GLibHandles.h"
#include "storage/KeyProviding.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <optional>

typedef struct _SecretService SecretService;

namespace pw {

// Keeps the device key as one Secret Service item (GNOME Keyring, KWallet, KeePassXC...)
// with the attributes `service` and `account` and the 32 raw key bytes as its secret.
// Never interacts with the user: a locked keyring or a request for approval is an error
// (status codes in platform/secret/SecretStatus.h), never a prompt, and no bus or service
// is ever started on demand.
class SecretServiceKeyProvider final : public KeyProviding {
public:
    // New keys go to the collection at `collectionPath` (a D-Bus object path), or to the
    // default collection when none is given. Lookups search every collection.
    SecretServiceKeyProvider(QString service, QString account, std::optional<QString> collectionPath = std::nullopt);
    ~SecretServiceKeyProvider() override;
    SecretServiceKeyProvider(const SecretServiceKeyProvider&) = delete;
    SecretServiceKeyProvider& operator=(const SecretServiceKeyProvider&) = delete;

    Result<QByteArray> loadOrCreateKey() override;
    VoidResult deleteKey() override;

private:
    template <typename Operation>
    auto withService(Operation operation) -> decltype(operation(static_cast<SecretService*>(nullptr)));

    const QString m_service;
    const QString m_account;
    const std::optional<QString> m_collectionPath;
    // One connection and session for many calls (a key is fetched for every record);
    // replaced when a call fails in a way a new connection may cure.
    std::mutex m_mutex;
    glib::ObjectPtr<SecretService> m_connection;
    // The D-Bus object path of the item the last lookup found, never its secret: the next
    // lookup reads the secret by path in one round trip instead of searching.
    std::optional<QByteArray> m_itemPath;
};

} // namespace pw
