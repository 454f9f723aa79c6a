/*
 * Runs X11IdleTime against a private X server started for each test. The tests check that the idle
 * reading grows while no input arrives and drops after xdotool moves the pointer. They also check
 * that a server started without the MIT-SCREEN-SAVER extension yields a specific error, and that
 * an unreachable or killed display gives an error result instead of blocking.
 */
#include "support/PrivateXServer.h"
#include "platform/idle/X11IdleTime.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace pw {
namespace {

using test::PrivateXServer;

std::unique_ptr<PrivateXServer> startServer(const PrivateXServer::Options& options = {})
{
    QString why;
    auto server = PrivateXServer::start(options, &why);
    // EXPECT rather than ASSERT, because a gtest ASSERT can only return from a void function;
    // callers assert on the returned pointer themselves.
    EXPECT_TRUE(server) << why.toStdString();
    return server;
}

double secondsOrFail(IdleTimeReading& idle)
{
    const Result<double> seconds = idle.secondsSinceLastInput();
    EXPECT_TRUE(seconds.ok()) << seconds.error().message.toStdString();
    // A failed reading is already recorded as a test failure; -1 just gives the caller a number to
    // continue with.
    return seconds.ok() ? *seconds : -1;
}

TEST(X11IdleTime, growsWithoutInputAndRestartsAfterIt)
{
    auto server = startServer();
    ASSERT_TRUE(server);
    X11IdleTime idle(server->displayName());

    const double first = secondsOrFail(idle);
    QThread::msleep(1500);
    const double later = secondsOrFail(idle);
    // The 1.4 lower bound leaves 0.1 s of slack under the 1.5 s sleep, and the 10 s upper bound
    // stops a reading far off the slept time from passing.
    EXPECT_GE(later - first, 1.4);
    EXPECT_LE(later - first, 10.0);

    ASSERT_TRUE(server->run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("150")}));
    EXPECT_LT(secondsOrFail(idle), later);
    EXPECT_LT(secondsOrFail(idle), 1.0);
}

TEST(X11IdleTime, withoutTheScreenSaverExtensionSaysSo)
{
    // Passing -extension MIT-SCREEN-SAVER as server arguments starts this display without that
    // extension.
    auto server = startServer({QSize(640, 480), {QStringLiteral("-extension"), QStringLiteral("MIT-SCREEN-SAVER")}, {}, false});
    ASSERT_TRUE(server);
    X11IdleTime idle(server->displayName());
    const Result<double> seconds = idle.secondsSinceLastInput();
    ASSERT_FALSE(seconds.ok());
    EXPECT_EQ(seconds.error().message,
              QStringLiteral("The idle time is unknown: the X server has no MIT-SCREEN-SAVER extension."));
}

TEST(X11IdleTime, failsClearlyWithoutDisplayAndAfterLosingIt)
{
    X11IdleTime nowhere(":4093");
    const Result<double> seconds = nowhere.secondsSinceLastInput();
    ASSERT_FALSE(seconds.ok());
    EXPECT_TRUE(seconds.error().message.startsWith(QStringLiteral("Could not connect to the X display :4093")))
        << seconds.error().message.toStdString();

    auto server = startServer();
    ASSERT_TRUE(server);
    X11IdleTime idle(server->displayName());
    EXPECT_GE(secondsOrFail(idle), 0.0);
    // A connection already existed here, so the next reading must fail fast with the
    // lost-connection message rather than the connect message.
    server->kill();
    const Result<double> lost = idle.secondsSinceLastInput();
    ASSERT_FALSE(lost.ok());   // an error, not a hang
    EXPECT_EQ(lost.error().message, QStringLiteral("The connection to the X display was lost."));
}

} // namespace
} // namespace pw
