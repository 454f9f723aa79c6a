#include "support/Await.h"

#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>

namespace pw {
namespace {

using namespace std::chrono_literals;

// A name of this test run's own on the session bus, so parallel runs do not meet.
QString testApplicationId()
{
    return QStringLiteral("org.pocketwisp.Test.Instance%1").arg(QCoreApplication::applicationPid());
}

QString probe(const QString& applicationId)
{
    QProcess process;
    process.start(QStringLiteral(SINGLE_INSTANCE_PROBE), {applicationId});
    // The probe blocks on its call to this process, which must keep answering meanwhile.
    EXPECT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 30s));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(SingleInstance, ObjectPathFollowsTheApplicationId)
{
    EXPECT_EQ(SingleInstance::objectPathFor(QStringLiteral("org.pocketwisp.Pocketwisp")),
              QStringLiteral("/org/pocketwisp/Pocketwisp"));
    EXPECT_EQ(SingleInstance::objectPathFor(QStringLiteral("org.pocketwisp.Pocketwisp.debug")),
              QStringLiteral("/org/pocketwisp/Pocketwisp/debug"));
}

TEST(SingleInstance, ASecondStartAsksTheFirstToComeForwardAndEnds)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs the test session's bus";
    const QString id = testApplicationId();
    int requests = 0;
    {
        SingleInstance first(id);
        ASSERT_EQ(first.claim(), SingleInstance::Claim::owner);
        first.setActivationHandler([&requests] { ++requests; });

        EXPECT_EQ(probe(id), QStringLiteral("forwarded"));
        EXPECT_TRUE(test::waitUntil([&] { return requests == 1; }, 5s));
        EXPECT_EQ(probe(id), QStringLiteral("forwarded"));
        EXPECT_TRUE(test::waitUntil([&] { return requests == 2; }, 5s));
    }
    // Once the first has ended, the next start is the one that owns the name.
    EXPECT_EQ(probe(id), QStringLiteral("owner"));
}

TEST(SingleInstance, ARequestBeforeTheProgramIsReadyWaitsForIt)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs the test session's bus";
    const QString id = testApplicationId() + QStringLiteral("Early");
    SingleInstance first(id);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::owner);
    EXPECT_EQ(probe(id), QStringLiteral("forwarded"));
    test::spinFor(50ms);

    int requests = 0;
    first.setActivationHandler([&requests] { ++requests; });
    EXPECT_EQ(requests, 1);
}

} // namespace
} // namespace pw
