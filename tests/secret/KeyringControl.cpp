/*
 * Drives a Secret Service over D-Bus with synchronous gio calls: creating and deleting collections
 * and items, locking them, reading lock state and searching items by their service and account
 * attributes. Every D-Bus request goes through `call`, which uses the caller's connection or one
 * shared session-bus connection made on first use, and turns a failure into a warning and an empty
 * pointer that each public function maps to nullopt or false. Replies live in VariantPtr until the
 * function returns, so strings borrowed from them are copied into Qt types first. Creating a
 * collection or an item first opens a plain session on the same connection that then makes the
 * request, and unlocking runs an external script rather than a D-Bus call.
 */
#include "KeyringControl.h"

#include <QProcess>
#include <QtGlobal>

#include <gio/gio.h>

#include <memory>

namespace pw::test::keyring {

namespace {

// Every call is addressed to this bus name, including property reads on collection paths.
constexpr const char* busName = "org.freedesktop.secrets";
constexpr const char* servicePath = "/org/freedesktop/secrets";
constexpr const char* serviceInterface = "org.freedesktop.Secret.Service";

// Deleter so replies and child values taken from them are unreffed when they go out of scope.
struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// One connection for the whole test program: a Secret Service session lives only as long as
// the connection that opened it.
GDBusConnection* bus()
{
    // The static is initialised once; if the session bus cannot be reached it stays null, and
    // every later call fails at once without trying again.
    static GDBusConnection* connection = [] {
        GError* error = nullptr;
        GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!c) {
            qWarning("no session bus: %s", error->message);
            g_error_free(error);
        }
        return c;
    }();
    return connection;
}

VariantPtr call(const char* path, const char* interface, const char* method, GVariant* parameters,
                const char* replyType, GDBusConnection* on = nullptr)
{
    if (!on)
        on = bus();
    if (!on) {
        // A variant from g_variant_new is floating and normally consumed by the call; when the
        // call is never made, sinking and then unreffing frees it.
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    GError* error = nullptr;
    // NO_AUTO_START makes a missing service fail instead of being activated. gio checks the reply
    // against replyType, so an unexpected signature also counts as a failure; the timeout is 10
    // seconds.
    GVariant* reply = g_dbus_connection_call_sync(on, busName, path, interface, method, parameters,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  10000, nullptr, &error);
    if (!reply) {
        qWarning("%s.%s failed: %s", interface, method, error->message);
        g_error_free(error);
    }
    return VariantPtr(reply);
}

// A session that hands secrets over unencrypted; the path of the new session.
std::optional<QByteArray> openPlainSession(GDBusConnection* on)
{
    // The "plain" algorithm takes an empty string as input; the reply holds an output variant,
    // unused here, and the new session's path.
    auto session = call(servicePath, serviceInterface, "OpenSession",
                        g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)", on);
    if (!session)
        return std::nullopt;
    const gchar* sessionPath = nullptr;
    GVariant* output = nullptr;
    // "&o" borrows the path from the reply, so it is copied into the QByteArray before the reply
    // is freed on return; the output variant is a new reference and is released here.
    g_variant_get(session.get(), "(v&o)", &output, &sessionPath);
    g_variant_unref(output);
    return QByteArray(sessionPath);
}

GVariant* plainSecret(const QByteArray& session, const QByteArray& value, const char* contentType)
{
    // Builds the (oayays) secret struct: session path, empty parameters, the value's bytes and a
    // content type. The result is floating and is consumed by the "@" of the caller's
    // g_variant_new.
    return g_variant_new("(o@ay@ays)", session.constData(),
                         g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1),
                         g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, value.constData(), value.size(), 1),
                         contentType);
}

} // namespace

bool inTestSession()
{
    // Both variables must be set and non-empty; either one alone gives false.
    return !qEnvironmentVariableIsEmpty("HARNESS_DIR") && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

std::optional<QString> createCollection(const QString& label)
{
    // A null connection makes `openPlainSession` and the later `call` both use the shared bus, so
    // the session belongs to the connection that uses it.
    const auto session = openPlainSession(nullptr);
    if (!session)
        return std::nullopt;

    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                          g_variant_new_string(label.toUtf8().constData()));
    // The secret's value "test" becomes the new collection's master password.
    GVariant* secret = plainSecret(*session, QByteArrayLiteral("test"), "text/plain");
    // gnome-keyring's own interface creates the collection with the given password and no prompt,
    // replying with the new collection's path.
    auto created = call(servicePath, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                        "CreateWithMasterPassword", g_variant_new("(a{sv}@(oayays))", &properties, secret), "(o)");
    if (!created)
        return std::nullopt;
    const gchar* path = nullptr;
    g_variant_get(created.get(), "(&o)", &path);
    return QString::fromUtf8(path);
}

bool deleteCollection(const QString& path)
{
    // Delete replies with a prompt path, which is ignored: only a failed call gives false.
    return call(path.toUtf8().constData(), "org.freedesktop.Secret.Collection", "Delete", nullptr, "(o)") != nullptr;
}

bool lock(const QString& path)
{
    const QByteArray p = path.toUtf8();
    const gchar* paths[] = {p.constData()};
    // Success means the Lock call itself succeeded; the locked paths and prompt in the reply are
    // not checked, so `isLocked` is the way to confirm.
    return call(servicePath, serviceInterface, "Lock", g_variant_new("(@ao)", g_variant_new_objv(paths, 1)), "(aoo)")
        != nullptr;
}

bool unlock(const QString& path)
{
    QProcess script;
    // The script gets the password "test" and the collection path. A timeout after 30 seconds or a
    // nonzero exit code is a failure, and the script's output is logged.
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(POCKETWISP_SOURCE_DIR "/scripts/headless/keyring-unlock.py"), QStringLiteral("test"), path});
    if (!script.waitForFinished(30000) || script.exitCode() != 0) {
        qWarning("unlock failed: %s%s", script.readAllStandardOutput().constData(), script.readAllStandardError().constData());
        return false;
    }
    return true;
}

std::optional<bool> isLocked(const QString& path)
{
    // Properties.Get wraps the value in a variant, which is unpacked and read as a boolean before
    // being released.
    auto reply = call(path.toUtf8().constData(), "org.freedesktop.DBus.Properties", "Get",
                      g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), "(v)");
    if (!reply)
        return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    const bool locked = g_variant_get_boolean(value);
    g_variant_unref(value);
    return locked;
}

namespace {

// Only service and account are searched for, so matching items count whatever their xdg:schema
// attribute is.
VariantPtr searchItems(const QString& service, const QString& account, GDBusConnection* on)
{
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attributes, "{ss}", "service", service.toUtf8().constData());
    g_variant_builder_add(&attributes, "{ss}", "account", account.toUtf8().constData());
    return call(servicePath, serviceInterface, "SearchItems", g_variant_new("(a{ss})", &attributes), "(aoao)", on);
}

} // namespace

std::optional<ItemCount> items(const QString& service, const QString& account, GDBusConnection* on)
{
    auto reply = searchItems(service, account, on);
    if (!reply)
        return std::nullopt;
    // SearchItems replies with two path arrays, unlocked first, locked second; each count is the
    // length of one array.
    VariantPtr unlocked(g_variant_get_child_value(reply.get(), 0));
    VariantPtr locked(g_variant_get_child_value(reply.get(), 1));
    return ItemCount{static_cast<int>(g_variant_n_children(unlocked.get())),
                     static_cast<int>(g_variant_n_children(locked.get()))};
}

std::optional<QStringList> unlockedItems(const QString& service, const QString& account, GDBusConnection* on)
{
    auto reply = searchItems(service, account, on);
    if (!reply)
        return std::nullopt;
    // Only the first array is read, so locked matches are left out.
    VariantPtr unlocked(g_variant_get_child_value(reply.get(), 0));
    QStringList paths;
    for (gsize i = 0; i < g_variant_n_children(unlocked.get()); ++i) {
        VariantPtr path(g_variant_get_child_value(unlocked.get(), i));
        paths.append(QString::fromUtf8(g_variant_get_string(path.get(), nullptr)));
    }
    return paths;
}

std::optional<QString> createItem(const QString& collection, const QString& service, const QString& account,
                                  const QByteArray& secret, GDBusConnection* on)
{
    const auto session = openPlainSession(on);
    if (!session)
        return std::nullopt;
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    // The item carries an xdg:schema attribute along with the two attributes `searchItems` looks
    // for.
    g_variant_builder_add(&attributes, "{ss}", "xdg:schema", "org.pocketwisp.DeviceKey");
    g_variant_builder_add(&attributes, "{ss}", "service", service.toUtf8().constData());
    g_variant_builder_add(&attributes, "{ss}", "account", account.toUtf8().constData());
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Item.Label",
                          g_variant_new_string("another program's key"));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Item.Attributes",
                          g_variant_builder_end(&attributes));
    // The final FALSE asks the service not to replace an existing item with the same attributes,
    // so repeated calls add further items.
    auto created = call(collection.toUtf8().constData(), "org.freedesktop.Secret.Collection", "CreateItem",
                        g_variant_new("(a{sv}@(oayays)b)", &properties,
                                      plainSecret(*session, secret, "application/octet-stream"), FALSE),
                        "(oo)", on);
    if (!created)
        return std::nullopt;
    const gchar* path = nullptr;
    const gchar* prompt = nullptr;
    g_variant_get(created.get(), "(&o&o)", &path, &prompt);
    // A path of "/" means the service created nothing and returned a prompt instead, which is not
    // followed, so the result is nullopt.
    if (QByteArray(path) == "/")
        return std::nullopt;
    return QString::fromUtf8(path);
}

bool deleteItems(const QString& service, const QString& account, GDBusConnection* on)
{
    // With no matches the loop does nothing and the result is true; locked matches are never
    // deleted.
    const auto paths = unlockedItems(service, account, on);
    if (!paths)
        return false;
    for (const QString& path : *paths) {
        // The first failed deletion returns false and leaves the remaining items in place.
        if (!call(path.toUtf8().constData(), "org.freedesktop.Secret.Item", "Delete", nullptr, "(o)", on))
            return false;
    }
    return true;
}

std::optional<QString> collectionForAlias(const QString& alias, GDBusConnection* on)
{
    // The path is returned as the service gives it, including "/" when the alias names no
    // collection.
    auto reply = call(servicePath, serviceInterface, "ReadAlias", g_variant_new("(s)", alias.toUtf8().constData()),
                      "(o)", on);
    if (!reply)
        return std::nullopt;
    const gchar* path = nullptr;
    g_variant_get(reply.get(), "(&o)", &path);
    return QString::fromUtf8(path);
}

} // namespace pw::test::keyring
