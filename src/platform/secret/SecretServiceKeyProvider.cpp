#include "SecretServiceKeyProvider.h"

#include "NoPromptService.h"
#include "SecretStatus.h"
#include "storage/KeyProviderError.h"

#include <QFileInfo>

#include <gio/gio.h>
#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <memory>
#include <optional>

namespace pw {

namespace {

constexpr int keySize = 32;
// A service that answers at all answers in milliseconds; this only bounds a hung one.
constexpr int callTimeoutMs = 10000;

const SecretSchema* deviceKeySchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.pocketwisp.DeviceKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

Error failure(std::int32_t status)
{
    return KeyProviderError::keychain(status);
}

Error failure(const glib::ErrorSlot& error)
{
    return failure(secret::statusFor(error.get()));
}

// GLib would launch a session bus through dbus-launch when it finds none, and leave it
// running. Look where GLib looks first, and give up instead of launching one.
bool sessionBusAvailable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

Result<glib::ObjectPtr<SecretService>> openService()
{
    if (!sessionBusAvailable())
        return failure(secret::noSessionBus);
    glib::ErrorSlot error;
    glib::ObjectPtr<SecretService> service(
        secret_service_open_sync(secret::noPromptServiceType(), nullptr, SECRET_SERVICE_NONE, nullptr, error.out()));
    if (!service) {
        // Failing to reach the bus at all is the same situation as having none.
        if (error && error.get()->domain == G_IO_ERROR)
            return failure(secret::noSessionBus);
        return failure(error);
    }
    GDBusProxy* proxy = G_DBUS_PROXY(service.get());
    g_dbus_proxy_set_default_timeout(proxy, callTimeoutMs);
    // GLib's shared bus connection ends the whole process when the bus goes away.
    g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(proxy), FALSE);
    return service;
}

glib::HashTablePtr attributesFor(const QString& service, const QString& account)
{
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    return glib::HashTablePtr(secret_attributes_build(deviceKeySchema(), "service", s.constData(), "account",
                                                      a.constData(), nullptr));
}

// The items holding the key, unlocked ones first. Never unlocks anything.
Result<glib::ObjectListPtr> findItems(SecretService* service, const QString& name, const QString& account)
{
    const auto attributes = attributesFor(name, account);
    glib::ErrorSlot error;
    glib::ObjectListPtr items(secret_service_search_sync(service, deviceKeySchema(), attributes.get(),
                                                         SECRET_SEARCH_ALL, nullptr, error.out()));
    if (error)
        return failure(error);
    return items;
}

struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

struct StrvFree {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};
using StrvPtr = std::unique_ptr<gchar*, StrvFree>;

// One GetSecrets call. Nothing when the service sent no value: gnome-keyring leaves out
// items that are locked or no longer exist.
Result<std::optional<QByteArray>> readSecret(SecretService* service, const QByteArray& itemPath,
                                             glib::ErrorSlot& error)
{
    SecretValuePtr value(
        secret_service_get_secret_for_dbus_path_sync(service, itemPath.constData(), nullptr, error.out()));
    if (error)
        return failure(error);
    if (!value)
        return std::optional<QByteArray>();
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return std::optional<QByteArray>(QByteArray(bytes, static_cast<qsizetype>(length)));
}

// Search by attributes for paths only (no item proxies, no secrets), then read the first
// unlocked item's secret. Nothing when there is no key yet; on success `itemPath` names
// the item read.
Result<std::optional<QByteArray>> searchKey(SecretService* service, const QString& name, const QString& account,
                                            std::optional<QByteArray>& itemPath)
{
    const auto attributes = attributesFor(name, account);
    gchar** unlockedPaths = nullptr;
    gchar** lockedPaths = nullptr;
    glib::ErrorSlot error;
    const bool searched = secret_service_search_for_dbus_paths_sync(
        service, deviceKeySchema(), attributes.get(), nullptr, &unlockedPaths, &lockedPaths, error.out());
    const StrvPtr unlocked(unlockedPaths);
    const StrvPtr locked(lockedPaths);
    if (!searched)
        return failure(error);
    if (!unlocked || !unlocked.get()[0]) {
        if (locked && locked.get()[0])
            return failure(secret::locked);
        return std::optional<QByteArray>();
    }

    const QByteArray path(unlocked.get()[0]);
    glib::ErrorSlot readError;
    auto value = readSecret(service, path, readError);
    if (!value)
        return value.error();
    // Locked or deleted between the two calls.
    if (!value.value())
        return failure(secret::noSecretValue);
    itemPath = path;
    return value;
}

bool unanswered(const GError* error)
{
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)
        || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED);
}

// Nothing when there is no key yet. A key is read by the item path that the last lookup
// found, in one round trip; when that read brings no key (the item was deleted, locked or
// changed behind this provider's back, or the service lost the session in a restart) a
// fresh search decides, so a missing item still leads to a new key and a locked one to
// `locked`.
Result<std::optional<QByteArray>> loadKey(SecretService* service, const QString& name, const QString& account,
                                          std::optional<QByteArray>& itemPath)
{
    if (itemPath) {
        glib::ErrorSlot error;
        auto value = readSecret(service, *itemPath, error);
        // A device key has exactly this size; anything else is not trusted without a search.
        if (value && value.value() && value.value()->size() == keySize)
            return value;
        itemPath.reset();
        // No answer at all: a search would wait or fail the same way.
        if (!value && unanswered(error.get()))
            return value.error();
    }
    return searchKey(service, name, account, itemPath);
}

Result<glib::ObjectPtr<SecretCollection>> targetCollection(SecretService* service,
                                                           const std::optional<QString>& path)
{
    glib::ErrorSlot error;
    if (!path) {
        glib::ObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
            service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
        if (error)
            return failure(error);
        if (!collection)
            return failure(secret::noDefaultCollection);
        return collection;
    }
    if (!secret_service_load_collections_sync(service, nullptr, error.out()))
        return failure(error);
    const QByteArray wanted = path->toUtf8();
    glib::ObjectListPtr collections(secret_service_get_collections(service));
    for (GList* l = collections.get(); l; l = l->next) {
        if (wanted == g_dbus_proxy_get_object_path(G_DBUS_PROXY(l->data)))
            return glib::ObjectPtr<SecretCollection>(SECRET_COLLECTION(g_object_ref(l->data)));
    }
    return failure(secret::noSuchCollection);
}

// The new item's D-Bus path.
Result<QByteArray> storeKey(SecretService* service, const QString& name, const QString& account,
                            const std::optional<QString>& collectionPath, const QByteArray& key)
{
    auto collection = targetCollection(service, collectionPath);
    if (!collection)
        return collection.error();
    // Adding to a locked collection would make the service ask the user to unlock it.
    if (secret_collection_get_locked(collection.value().get()))
        return failure(secret::locked);

    const auto attributes = attributesFor(name, account);
    SecretValue* value = secret_value_new(key.constData(), key.size(), "application/octet-stream");
    glib::ErrorSlot error;
    glib::ObjectPtr<SecretItem> item(secret_item_create_sync(collection.value().get(), deviceKeySchema(),
                                                             attributes.get(), "Pocketwisp device key", value,
                                                             SECRET_ITEM_CREATE_NONE, nullptr, error.out()));
    secret_value_unref(value);
    if (!item)
        return failure(error);
    return QByteArray(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item.get())));
}

VoidResult deleteItems(SecretService* service, const QString& name, const QString& account)
{
    auto items = findItems(service, name, account);
    if (!items)
        return items.error();
    for (GList* l = items.value().get(); l; l = l->next) {
        auto* item = static_cast<SecretItem*>(l->data);
        if (secret_item_get_locked(item))
            return failure(secret::locked);
        glib::ErrorSlot error;
        if (!secret_item_delete_sync(item, nullptr, error.out()))
            return failure(error);
    }
    return {};
}

} // namespace

SecretServiceKeyProvider::SecretServiceKeyProvider(QString service, QString account,
                                                   std::optional<QString> collectionPath)
    : m_service(std::move(service))
    , m_account(std::move(account))
    , m_collectionPath(std::move(collectionPath))
{
}

SecretServiceKeyProvider::~SecretServiceKeyProvider() = default;

// Runs `operation` on the kept connection, opening one if needed. When a kept connection
// fails in a way a new one may cure (the service restarted), it is dropped and the
// operation runs once more on a fresh connection.
template <typename Operation>
auto SecretServiceKeyProvider::withService(Operation operation) -> decltype(operation(static_cast<SecretService*>(nullptr)))
{
    std::lock_guard lock(m_mutex);
    const bool reused = m_connection != nullptr;
    for (int attempt = 1;; ++attempt) {
        if (!m_connection) {
            auto opened = openService();
            if (!opened)
                return opened.error();
            m_connection = std::move(opened).value();
        }
        auto result = operation(m_connection.get());
        if (result || !secret::isTransient(result.error().code))
            return result;
        m_connection.reset();
        // Paths are trusted only on the connection they were found on: a restarted service
        // may give a remembered path to another item.
        m_itemPath.reset();
        if (!reused || attempt == 2)
            return result;
    }
}

Result<QByteArray> SecretServiceKeyProvider::loadOrCreateKey()
{
    return withService([this](SecretService* service) -> Result<QByteArray> {
        auto found = loadKey(service, m_service, m_account, m_itemPath);
        if (!found)
            return found.error();
        if (found.value())
            return *std::move(found).value();

        QByteArray key(keySize, Qt::Uninitialized);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), keySize) != 1)
            return failure(secret::otherError);
        auto stored = storeKey(service, m_service, m_account, m_collectionPath, key);
        if (!stored) {
            OPENSSL_cleanse(key.data(), keySize);
            return stored.error();
        }
        m_itemPath = std::move(stored).value();
        return key;
    });
}

VoidResult SecretServiceKeyProvider::deleteKey()
{
    return withService([this](SecretService* service) {
        m_itemPath.reset();
        return deleteItems(service, m_service, m_account);
    });
}

} // namespace pw
