/*
 * Tests DesktopSettingsPortal against a fake settings service that runs on a second session-bus
 * connection under a random well-known name. SetUp opens that connection, exports the fake at the
 * portal object path and claims the name. TearDown goes through every connection listed in
 * `connections`, including ones serve() adds during a test, and releases the name, the object and
 * the connection. The tests cover reading through ReadOne or the older Read, following
 * SettingChanged for watched keys only, following the name as it appears and moves to another
 * owner, and staying unknown when the setting or the service is absent. Replies arrive
 * asynchronously over the bus, so tests poll with waitUntil.
 */
#include "views/theme/DesktopSettingsPortal.h"

#include "support/Await.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace pw {
namespace {

using namespace std::chrono_literals;

// The portal's settings interface, served under a name of the test's own on a second
// connection to the session bus.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Keyed by (namespace, key), and shared by both read methods and change(); a pair that is not
    // present makes lookUp answer with a NotFound error.
    QMap<QPair<QString, QString>, QVariant> values;
    // When false, ReadOne answers UnknownMethod, as a service that offers only Read would, so the
    // client must fall back to Read.
    bool hasReadOne = true;

    void change(const QString& nameSpace, const QString& key, const QVariant& value)
    {
        // Stores the value as well as signalling it, so later reads of the pair agree with the
        // signal.
        values[{nameSpace, key}] = value;
        Q_EMIT SettingChanged(nameSpace, key, QDBusVariant(value));
    }

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& nameSpace, const QString& key)
    {
        if (!hasReadOne) {
            // After sendErrorReply the caller receives the error, and the empty value returned
            // below is discarded.
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        return lookUp(nameSpace, key);
    }

    // The first version of the interface wraps the value once more.
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        // If lookUp has already sent NotFound, this wrapped empty value is discarded the same way.
        return QDBusVariant(QVariant::fromValue(lookUp(nameSpace, key)));
    }

Q_SIGNALS:
    // Exported through ExportAllSlots | ExportAllSignals in serve(); change() is not a slot, so
    // callers on the bus cannot reach it.
    void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    QDBusVariant lookUp(const QString& nameSpace, const QString& key)
    {
        const auto found = values.constFind({nameSpace, key});
        if (found == values.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(*found);
    }
};

class DesktopSettingsPortalTest : public ::testing::Test {
protected:
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    const QString scheme = QStringLiteral("color-scheme");
    const QString interface = QStringLiteral("org.gnome.desktop.interface");
    const QString animations = QStringLiteral("enable-animations");

    // Random per fixture, so test processes that share one bus do not collide; Id128 gives bare
    // hex digits, and the "fake-portal-" or "Portal" prefix keeps a name element from starting
    // with a digit.
    QString connectionName = uniqueConnectionName();
    QString serviceName = QStringLiteral("org.pocketwisp.test.Portal%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    // Owned by the fixture, so TearDown unregisters it before it is destroyed.
    std::unique_ptr<FakeSettingsPortal> fake = std::make_unique<FakeSettingsPortal>();
    // Every name serve() opened; TearDown closes them even when an assertion ended the test early.
    QStringList connections;

    static QString uniqueConnectionName()
    {
        return QStringLiteral("fake-portal-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    }

    void SetUp() override
    {
        // Skipping in SetUp also skips the test body and the call to serve().
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs the private session bus";
        serve(connectionName, fake.get());
        // Claimed after the object is exported, so a client that sees the name appear finds the
        // object already there.
        ASSERT_TRUE(QDBusConnection(connectionName).registerService(serviceName));
    }

    void TearDown() override
    {
        for (const QString& name : std::as_const(connections)) {
            QDBusConnection side(name);
            side.unregisterService(serviceName);
            side.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
            QDBusConnection::disconnectFromBus(name);
        }
    }

    // Serves the fake on a connection of its own, as another process would.
    void serve(const QString& name, FakeSettingsPortal* portal)
    {
        QDBusConnection side = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        // Recorded before the assertion, so a connection that failed to connect is still
        // disconnected in TearDown.
        connections.append(name);
        ASSERT_TRUE(side.isConnected());
        ASSERT_TRUE(side.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    }

    std::unique_ptr<DesktopSettingsPortal> makePortal()
    {
        // The client uses the default session connection, not the fake's own, so every call really
        // passes through the bus.
        return std::make_unique<DesktopSettingsPortal>(QDBusConnection::sessionBus(), serviceName);
    }
};

TEST_F(DesktopSettingsPortalTest, ReadsWithEitherVersionOfTheInterface)
{
    // Each pass builds a fresh client; with false, only Read answers, and it double-wraps the
    // value.
    for (const bool hasReadOne : {true, false}) {
        SCOPED_TRACE(hasReadOne ? "ReadOne" : "Read only");
        fake->hasReadOne = hasReadOne;
        fake->values[{appearance, scheme}] = QVariant::fromValue(1u);
        fake->values[{interface, animations}] = false;
        auto portal = makePortal();
        portal->watch(appearance, scheme);
        portal->watch(interface, animations);
        ASSERT_TRUE(test::waitUntil([&] { return portal->value(appearance, scheme) && portal->value(interface, animations); }, 10s));
        EXPECT_EQ(portal->value(appearance, scheme)->toUInt(), 1u);
        // The type must be bool and not a wrapper, even when Read has wrapped the value twice.
        EXPECT_EQ(portal->value(interface, animations)->metaType(), QMetaType::fromType<bool>());
        EXPECT_FALSE(portal->value(interface, animations)->toBool());
    }
}

TEST_F(DesktopSettingsPortalTest, FollowsChangesOfWatchedSettingsOnly)
{
    fake->values[{appearance, scheme}] = QVariant::fromValue(2u);
    auto portal = makePortal();
    int changes = 0;
    // Connected before watch(), so the arrival of the first value is counted as well.
    QObject::connect(portal.get(), &DesktopSettingsPortal::settingChanged, [&] { ++changes; });
    portal->watch(appearance, scheme);
    ASSERT_TRUE(test::waitUntil([&] { return portal->value(appearance, scheme).has_value(); }, 10s));
    EXPECT_EQ(portal->value(appearance, scheme)->toUInt(), 2u);

    fake->change(QStringLiteral("org.example.other"), QStringLiteral("thing"), 5);
    fake->change(appearance, scheme, QVariant::fromValue(1u));
    ASSERT_TRUE(test::waitUntil([&] { return portal->value(appearance, scheme)->toUInt() == 1u; }, 10s));
    // Two changes: the first value (2u) and the change to 1u; the unwatched setting adds none.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(portal->value(QStringLiteral("org.example.other"), QStringLiteral("thing")).has_value());
}

TEST_F(DesktopSettingsPortalTest, FollowsAPortalThatStartsLaterAndThenAgain)
{
    QDBusConnection first(connectionName);
    ASSERT_TRUE(first.unregisterService(serviceName));
    fake->values[{appearance, scheme}] = QVariant::fromValue(1u);
    auto portal = makePortal();
    portal->watch(appearance, scheme);
    // Our connection's messages stay in order: once this answers, the read above has failed.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName).value());

    ASSERT_TRUE(first.registerService(serviceName));
    ASSERT_TRUE(test::waitUntil([&] { return portal->value(appearance, scheme) == QVariant::fromValue(1u); }, 10s));
    fake->change(appearance, scheme, QVariant::fromValue(2u));
    ASSERT_TRUE(test::waitUntil([&] { return portal->value(appearance, scheme) == QVariant::fromValue(2u); }, 10s));

    // It starts again elsewhere, with other values.
    FakeSettingsPortal again;
    again.values[{appearance, scheme}] = QVariant::fromValue(0u);
    const QString againName = uniqueConnectionName();
    serve(againName, &again);
    // The new owner is already serving before the name is released, so the name passes straight
    // from one connection to the other.
    ASSERT_TRUE(first.unregisterService(serviceName));
    ASSERT_TRUE(QDBusConnection(againName).registerService(serviceName));
    // 0u differs from both of the first fake's values, so a match shows that the new owner
    // answered.
    ASSERT_TRUE(test::waitUntil([&] { return portal->value(appearance, scheme) == QVariant::fromValue(0u); }, 10s));
    // The client must now follow signals from the new owner.
    again.change(appearance, scheme, QVariant::fromValue(1u));
    EXPECT_TRUE(test::waitUntil([&] { return portal->value(appearance, scheme) == QVariant::fromValue(1u); }, 10s));
}

TEST_F(DesktopSettingsPortalTest, MissingSettingOrPortalStaysUnknown)
{
    // The fake is running but holds no values, so the read gets NotFound; "absent" names a service
    // that no one owns.
    auto portal = makePortal();
    portal->watch(appearance, scheme);
    DesktopSettingsPortal absent(QDBusConnection::sessionBus(), QStringLiteral("org.pocketwisp.test.NobodyHere"));
    absent.watch(appearance, scheme);
    // Gives both reads time to fail; neither failure may set a value.
    test::spinFor(300ms);
    EXPECT_FALSE(portal->value(appearance, scheme).has_value());
    EXPECT_FALSE(absent.value(appearance, scheme).has_value());
}

TEST(UnwrapDBusVariant, TakesOffEveryWrapper)
{
    // A value wrapped in two QDBusVariant layers unwraps to the plain uint.
    const QVariant twice = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(3u)))));
    EXPECT_EQ(unwrapDBusVariant(twice), QVariant(3u));
    // A value with no wrapper passes through unchanged.
    EXPECT_EQ(unwrapDBusVariant(QVariant(true)), QVariant(true));
}

} // namespace
} // namespace pw

#include "DesktopSettingsPortalTest.moc"
