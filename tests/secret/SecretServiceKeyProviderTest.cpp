#include "KeyringControl.h"
#include "PrivateKeyring.h"

#include "platform/secret/NoPromptService.h"
#include "platform/secret/SecretServiceKeyProvider.h"
#include "platform/secret/SecretStatus.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <libsecret/secret.h>

namespace pw {
namespace {

namespace keyring = test::keyring;

QString uniqueName(const char* prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

// Each test uses service names of its own, so tests running at the same time never meet.
class SecretServiceKeyProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!keyring::inTestSession())
            GTEST_SKIP() << "needs the private headless session of scripts/test.sh";
    }

    void TearDown() override
    {
        for (const auto& [service, account] : m_created)
            (void)SecretServiceKeyProvider(service, account).deleteKey();
    }

    // A service name whose items are removed after the test.
    QString service()
    {
        const QString name = uniqueName("org.pocketwisp.test.");
        m_created.append({name, account});
        m_created.append({name, QStringLiteral("other")});
        return name;
    }

    keyring::ItemCount itemsOf(const QString& service, const QString& account = QStringLiteral("xhgobl-jnf-c5"))
    {
        auto found = keyring::items(service, account);
        EXPECT_TRUE(found.has_value());
        return found.value_or(keyring::ItemCount{-1, -1});
    }

    const QString account = QStringLiteral("xhgobl-jnf-c5");

private:
    QList<std::pair<QString, QString>> m_created;
};

TEST_F(SecretServiceKeyProviderTest, CreatesTheKeyOnFirstUseAndReusesIt)
{
    const QString name = service();
    SecretServiceKeyProvider provider(name, account);
    EXPECT_EQ(itemsOf(name).unlocked, 0);

    auto first = provider.loadOrCreateKey();
    ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
    EXPECT_EQ(first.value().size(), 32);
    EXPECT_EQ(itemsOf(name).unlocked, 1);

    auto again = provider.loadOrCreateKey();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), first.value());
    // The key lives in the store, not in the provider.
    auto elsewhere = SecretServiceKeyProvider(name, account).loadOrCreateKey();
    ASSERT_TRUE(elsewhere.ok());
    EXPECT_EQ(elsewhere.value(), first.value());
    EXPECT_EQ(itemsOf(name).unlocked, 1);
}

TEST_F(SecretServiceKeyProviderTest, DeletingTwiceSucceedsAndTheNextKeyIsNew)
{
    const QString name = service();
    SecretServiceKeyProvider provider(name, account);
    const QByteArray old = provider.loadOrCreateKey().value();

    auto deleted = provider.deleteKey();
    ASSERT_TRUE(deleted.ok()) << deleted.error().message.toStdString();
    EXPECT_EQ(itemsOf(name).unlocked, 0);
    EXPECT_TRUE(provider.deleteKey().ok()) << "no key to delete counts as deleted";

    auto fresh = provider.loadOrCreateKey();
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh.value().size(), 32);
    EXPECT_NE(fresh.value(), old);
}

TEST_F(SecretServiceKeyProviderTest, ServiceAndAccountTogetherNameTheKey)
{
    const QString name = service();
    const QString otherName = service();
    SecretServiceKeyProvider main(name, account);
    SecretServiceKeyProvider otherAccount(name, QStringLiteral("other"));
    SecretServiceKeyProvider otherService(otherName, account);
    const QByteArray a = main.loadOrCreateKey().value();
    const QByteArray b = otherAccount.loadOrCreateKey().value();
    const QByteArray c = otherService.loadOrCreateKey().value();
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);

    ASSERT_TRUE(main.deleteKey().ok());
    EXPECT_EQ(otherAccount.loadOrCreateKey().value(), b);
    EXPECT_EQ(otherService.loadOrCreateKey().value(), c);
}

// The key lives in a collection of its own here, so that locking it cannot disturb other
// tests that use the keyring's default collection meanwhile.
class OwnCollectionTest : public SecretServiceKeyProviderTest {
protected:
    void SetUp() override
    {
        SecretServiceKeyProviderTest::SetUp();
        if (IsSkipped())
            return;
        auto created = keyring::createCollection(uniqueName("pwtest"));
        ASSERT_TRUE(created.has_value());
        collection = *created;
    }

    void TearDown() override
    {
        if (!collection.isEmpty()) {
            if (keyring::isLocked(collection).value_or(false))
                keyring::unlock(collection);
            keyring::deleteCollection(collection);
        }
        SecretServiceKeyProviderTest::TearDown();
    }

    QString collection;
};

TEST_F(OwnCollectionTest, ALockedKeyIsAnErrorNeverAPrompt)
{
    const QString name = service();
    SecretServiceKeyProvider provider(name, account, collection);
    auto key = provider.loadOrCreateKey();
    ASSERT_TRUE(key.ok()) << key.error().message.toStdString();
    // From here on the provider reads the key by the item's path, which a locked item
    // answers with no value at all.
    ASSERT_EQ(provider.loadOrCreateKey().value(), key.value());
    ASSERT_TRUE(keyring::lock(collection));
    ASSERT_EQ(keyring::isLocked(collection), std::optional<bool>(true));

    auto whileLocked = provider.loadOrCreateKey();
    ASSERT_FALSE(whileLocked.ok());
    EXPECT_EQ(whileLocked.error().domain, ErrorDomain::KeyProvider);
    EXPECT_EQ(whileLocked.error().code, secret::locked);
    EXPECT_EQ(whileLocked.error().message, QStringLiteral("Keychain error 2."));
    EXPECT_EQ(provider.loadOrCreateKey().error().code, secret::locked) << "still locked on the next call";
    auto deleting = provider.deleteKey();
    ASSERT_FALSE(deleting.ok());
    EXPECT_EQ(deleting.error().code, secret::locked);
    // No second key was made beside the locked one, which would orphan files sealed before.
    EXPECT_EQ(itemsOf(name).locked, 1);
    EXPECT_EQ(itemsOf(name).unlocked, 0);

    // A first key cannot go into a locked collection either.
    const QString newName = service();
    auto refused = SecretServiceKeyProvider(newName, account, collection).loadOrCreateKey();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, secret::locked);
    EXPECT_EQ(itemsOf(newName).locked + itemsOf(newName).unlocked, 0);
    EXPECT_EQ(keyring::isLocked(collection), std::optional<bool>(true)) << "nothing unlocked it";

    ASSERT_TRUE(keyring::unlock(collection));
    auto afterUnlock = provider.loadOrCreateKey();
    ASSERT_TRUE(afterUnlock.ok()) << afterUnlock.error().message.toStdString();
    EXPECT_EQ(afterUnlock.value(), key.value());
}

// The provider remembers where the key's item is; another program may delete or replace
// that item meanwhile.
TEST_F(OwnCollectionTest, AnItemChangedBehindItsBackIsLookedUpAfresh)
{
    struct Case {
        const char* what;
        bool replacedByAnother;   // another program stores a key of its own in its place
    };
    const Case cases[] = {
        {"deleted by another program", false},
        {"replaced by another program's item", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = service();
        SecretServiceKeyProvider provider(name, account, collection);
        const QByteArray first = provider.loadOrCreateKey().value();
        ASSERT_EQ(provider.loadOrCreateKey().value(), first);

        ASSERT_TRUE(keyring::deleteItems(name, account));
        ASSERT_EQ(itemsOf(name).unlocked, 0);
        const QByteArray theirs = QByteArray(32, 'k');
        if (c.replacedByAnother) {
            ASSERT_TRUE(keyring::createItem(collection, name, account, theirs).has_value());
        }

        auto after = provider.loadOrCreateKey();
        ASSERT_TRUE(after.ok()) << after.error().message.toStdString();
        EXPECT_EQ(after.value().size(), 32);
        if (c.replacedByAnother) {
            EXPECT_EQ(after.value(), theirs);
        } else {
            EXPECT_NE(after.value(), first) << "a deleted item is not a present key";
        }
        EXPECT_EQ(itemsOf(name).unlocked, 1);
        EXPECT_EQ(provider.loadOrCreateKey().value(), after.value());
        EXPECT_EQ(SecretServiceKeyProvider(name, account).loadOrCreateKey().value(), after.value());
    }
}

// Unlocking is one of the requests the service answers with a prompt; the provider's
// connection refuses every prompt instead of showing it.
TEST_F(OwnCollectionTest, PromptsAreRefused)
{
    ASSERT_TRUE(keyring::lock(collection));
    GError* error = nullptr;
    // Only this suite's collection is loaded: suites running beside it create and delete
    // collections of their own, and loading all of them could meet one half gone.
    SecretService* service = secret_service_open_sync(secret::noPromptServiceType(), nullptr,
                                                      SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_NE(service, nullptr) << error->message;
    SecretCollection* own = secret_collection_new_for_dbus_path_sync(service, collection.toUtf8().constData(),
                                                                      SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_NE(own, nullptr) << error->message;
    GList* target = g_list_append(nullptr, own);

    const int unlocked = secret_service_unlock_sync(service, target, nullptr, nullptr, &error);
    EXPECT_EQ(unlocked, -1);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain, secret::promptRefusedQuark());
    EXPECT_EQ(secret::statusFor(error), secret::promptRefused);
    g_error_free(error);
    EXPECT_EQ(keyring::isLocked(collection), std::optional<bool>(true));

    g_list_free_full(target, g_object_unref);
    g_object_unref(service);
}

struct NoServiceCase {
    const char* what;
    const char* busAddress;   // "private": a bus of its own without a Secret Service
    int expectedStatus;
};

// Without a Secret Service the provider fails at once with its own status: it neither waits
// for a timeout nor launches a bus (which, with dbus-x11 installed, could start a keyring).
TEST_F(SecretServiceKeyProviderTest, WithoutASecretServiceItFailsAtOnce)
{
    const NoServiceCase cases[] = {
        {"a session bus without a Secret Service", "private", secret::noSecretService},
        {"no session bus at all", nullptr, secret::noSessionBus},
        {"a bus address where no bus listens", "unix:path=/nonexistent/bus", secret::noSessionBus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir runtime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

        QProcess bus;
        if (c.busAddress && QByteArray(c.busAddress) != "private")
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(c.busAddress));
        if (c.busAddress && QByteArray(c.busAddress) == "private") {
            bus.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=" POCKETWISP_SOURCE_DIR "/scripts/headless/isolated-session.conf"),
                       QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
            ASSERT_TRUE(bus.waitForReadyRead(10000));
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus.readLine().trimmed()));
        }

        QProcess probe;
        probe.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        probe.start(QStringLiteral(SECRET_PROBE), {service(), account});
        ASSERT_TRUE(probe.waitForFinished(30000));
        const qint64 elapsed = timer.elapsed();
        const QString output = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
        bus.kill();
        bus.waitForFinished();

        EXPECT_EQ(probe.exitCode(), 1) << output.toStdString();
        EXPECT_EQ(output, QStringLiteral("error %1 Keychain error %1.").arg(c.expectedStatus));
        // D-Bus calls time out after 25 s; this only tells "answered" from "waited for one".
        EXPECT_LT(elapsed, 5000);
    }
}

// A key provider in a process of its own on the private keyring, answering one request at
// a time.
class ProbeProcess {
public:
    ProbeProcess(const QProcessEnvironment& env, const QString& service, const QString& account)
    {
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(SECRET_PROBE), {service, account, QStringLiteral("--serve")});
    }
    ~ProbeProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    // "ok HEX" or "error CODE MESSAGE"; empty when no answer came.
    QString request(const char* command)
    {
        m_process.write(command);
        m_process.write("\n");
        QDeadlineTimer deadline(30000);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    // The key from an "ok HEX" answer, or nothing.
    std::optional<QByteArray> load()
    {
        const QString answer = request("load");
        if (!answer.startsWith(QStringLiteral("ok "))) {
            ADD_FAILURE() << "load answered: " << answer.toStdString();
            return std::nullopt;
        }
        return QByteArray::fromHex(answer.mid(3).toLatin1());
    }

private:
    QProcess m_process;
};

// The keyring restarts while the program runs: the provider's session dies with it, and in
// the new keyring a path the provider remembers may name another program's item (GNOME
// Keyring numbers items anew from the highest one it finds on disk).
TEST(RestartedKeyringTest, TheKeyIsFoundAgainAndAReusedPathIsNotTrusted)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        GTEST_SKIP() << "needs gnome-keyring-daemon";
    test::PrivateKeyring keyring;
    ASSERT_TRUE(keyring.start()) << keyring.problem().toStdString();
    const QString name = QStringLiteral("org.pocketwisp.test.restart");
    const QString account = QStringLiteral("xhgobl-jnf-c5");
    ProbeProcess probe(keyring.environment(), name, account);

    const auto first = probe.load();
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->size(), 32);
    ASSERT_EQ(probe.load(), first);

    ASSERT_TRUE(keyring.stopKeyring());
    ASSERT_TRUE(keyring.startKeyring()) << keyring.problem().toStdString();
    EXPECT_EQ(probe.load(), first) << "the same key from the restarted keyring";

    // Another program deletes the key; after a restart a foreign item of the same size
    // takes the number the key's item had.
    const auto paths = keyring::unlockedItems(name, account, keyring.bus());
    ASSERT_TRUE(paths.has_value());
    ASSERT_EQ(paths->size(), 1);
    ASSERT_TRUE(keyring::deleteItems(name, account, keyring.bus()));
    ASSERT_TRUE(keyring.stopKeyring());
    ASSERT_TRUE(keyring.startKeyring()) << keyring.problem().toStdString();
    const auto login = keyring::collectionForAlias(QStringLiteral("default"), keyring.bus());
    ASSERT_TRUE(login.has_value());
    const QByteArray foreign(32, 'f');
    const auto foreignPath =
        keyring::createItem(*login, QStringLiteral("org.example.other"), account, foreign, keyring.bus());
    ASSERT_TRUE(foreignPath.has_value());
    // Whether the scenario really arose; the outcome below must hold either way.
    RecordProperty("foreignItemTookTheKeysPath", *foreignPath == paths->first() ? "yes" : "no");

    const auto fresh = probe.load();
    ASSERT_TRUE(fresh.has_value());
    EXPECT_NE(fresh, std::optional<QByteArray>(foreign)) << "another program's secret taken for the key";
    EXPECT_NE(fresh, first);
    EXPECT_EQ(fresh->size(), 32);
    EXPECT_EQ(keyring::items(name, account, keyring.bus()).value_or(keyring::ItemCount{-1, -1}).unlocked, 1);
    EXPECT_EQ(probe.load(), fresh);

    EXPECT_EQ(probe.request("delete"), QStringLiteral("ok"));
    EXPECT_EQ(keyring::items(name, account, keyring.bus()).value_or(keyring::ItemCount{-1, -1}).unlocked, 0);
}

TEST(SecretStatusTest, GErrorsMapToTheDocumentedCodes)
{
    struct Case {
        GQuark domain;
        int code;
        std::int32_t status;
    };
    const Case cases[] = {
        {G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, secret::noSecretService},
        {G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER, secret::noSecretService},
        {G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, 1009},
        {G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY, 1004},
        {SECRET_ERROR, SECRET_ERROR_IS_LOCKED, secret::locked},
        {SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT, 2003},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, 3024},
        {secret::promptRefusedQuark(), 1, secret::promptRefused},
        {G_FILE_ERROR, G_FILE_ERROR_NOENT, secret::otherError},
    };
    for (const auto& c : cases) {
        GError* error = g_error_new_literal(c.domain, c.code, "x");
        EXPECT_EQ(secret::statusFor(error), c.status) << g_quark_to_string(c.domain) << " " << c.code;
        g_error_free(error);
    }
}

} // namespace
} // namespace pw
