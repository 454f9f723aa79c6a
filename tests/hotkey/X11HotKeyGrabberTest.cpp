#include "support/PrivateXServer.h"
#include "platform/hotkey/X11HotKeyGrabber.h"
#include "services/hotkey/GlobalHotKey.h"
#include "services/hotkey/HotKeyError.h"
#include "support/Await.h"

#include <QDeadlineTimer>

#include <cstring>
#include <new>
#include <optional>

#include <gtest/gtest.h>

namespace pw {
namespace {

using test::PrivateXServer;
using namespace std::chrono_literals;

class X11HotKeyTest : public testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        server = PrivateXServer::start({}, &why);
        ASSERT_TRUE(server) << why.toStdString();
        hotKey = std::make_unique<GlobalHotKey>(std::make_unique<X11HotKeyGrabber>(server->displayName()));
    }

    VoidResult registerCounting(HotKeyChoice choice)
    {
        return hotKey->registerHotKey(choice, [this] { ++presses; });
    }

    void xdotool(const QStringList& arguments) { ASSERT_TRUE(server->run(QStringLiteral("xdotool"), arguments)); }
    void press(const QString& keys) { xdotool({QStringLiteral("key"), keys}); }

    // Turns the event loop until the count is reached (10 s at most), then a little longer
    // so that a surplus press would show.
    int pressesAfterWaitingFor(int expected)
    {
        const QDeadlineTimer deadline(10000);
        while (presses < expected && !deadline.hasExpired())
            test::spinFor(20ms);
        test::spinFor(300ms);
        return presses;
    }

    // Another program that tries to hold the combination; its answer line.
    QByteArray otherProgramGrabs(const char* keysym, const char* variants)
    {
        QProcess* other = server->launch(QStringLiteral(KEY_GRABBER), {QLatin1String(keysym), QLatin1String(variants)});
        return test::readLine(*other);
    }

    std::unique_ptr<PrivateXServer> server;
    std::unique_ptr<GlobalHotKey> hotKey;
    int presses = 0;
};

struct LockCase {
    const char* name;
    const char* lockKey;   // toggled on before the press and off after it; none when empty
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class X11HotKeyWithLocks : public X11HotKeyTest, public testing::WithParamInterface<LockCase> {};

TEST_P(X11HotKeyWithLocks, eachPressRunsTheActionOnce)
{
    const LockCase& c = GetParam();
    ASSERT_TRUE(registerCounting(HotKeyChoice::space).ok());
    const QString lock = QLatin1String(c.lockKey);
    if (!lock.isEmpty())
        press(lock);
    press(QStringLiteral("super+shift+space"));
    EXPECT_EQ(pressesAfterWaitingFor(1), 1);
    press(QStringLiteral("super+shift+space"));
    EXPECT_EQ(pressesAfterWaitingFor(2), 2);
    if (!lock.isEmpty())
        press(lock);
}

INSTANTIATE_TEST_SUITE_P(Locks, X11HotKeyWithLocks,
                         testing::Values(LockCase{"noLock", ""}, LockCase{"numLock", "Num_Lock"},
                                         LockCase{"capsLock", "Caps_Lock"}),
                         [](const testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

TEST_F(X11HotKeyTest, otherCombinationsDoNothing)
{
    ASSERT_TRUE(registerCounting(HotKeyChoice::space).ok());
    press(QStringLiteral("super+space"));
    press(QStringLiteral("shift+space"));
    press(QStringLiteral("ctrl+super+shift+space"));
    press(QStringLiteral("super+shift+t"));
    press(QStringLiteral("super+shift+space"));   // the one that counts, last
    EXPECT_EQ(pressesAfterWaitingFor(1), 1);
}

TEST_F(X11HotKeyTest, holdingTheKeysCountsAsOnePress)
{
    ASSERT_TRUE(registerCounting(HotKeyChoice::space).ok());
    xdotool({QStringLiteral("keydown"), QStringLiteral("super+shift+space")});
    test::spinFor(1200ms);   // long enough for the server's key repeat to start
    xdotool({QStringLiteral("keyup"), QStringLiteral("space+shift+super")});
    EXPECT_EQ(pressesAfterWaitingFor(1), 1);
}

TEST_F(X11HotKeyTest, aCombinationHeldByAnotherProgramIsRefusedWithTheXErrorCode)
{
    ASSERT_EQ(otherProgramGrabs("0x20", "all"), QByteArray("grabbed"));
    const VoidResult result = registerCounting(HotKeyChoice::space);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(HotKeyError::is(result.error(), HotKeyError::Code::registration));
    EXPECT_EQ(result.error().message, QStringLiteral("Could not register shortcut (10)."));
    EXPECT_FALSE(hotKey->isRegistered());
    // Another key is still free to take.
    EXPECT_TRUE(registerCounting(HotKeyChoice::h).ok());
}

TEST_F(X11HotKeyTest, aPartlyRefusedGrabLeavesNoVariantBehind)
{
    // The other program holds only the Num Lock variant; the plain one would succeed.
    ASSERT_EQ(otherProgramGrabs("0x20", "numlock"), QByteArray("grabbed"));
    const VoidResult result = registerCounting(HotKeyChoice::space);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, QStringLiteral("Could not register shortcut (10)."));
    EXPECT_EQ(otherProgramGrabs("0x20", "plain"), QByteArray("grabbed"));
}

TEST_F(X11HotKeyTest, switchingTheChoiceLeavesExactlyTheNewGrab)
{
    ASSERT_TRUE(registerCounting(HotKeyChoice::space).ok());
    ASSERT_TRUE(registerCounting(HotKeyChoice::t).ok());

    press(QStringLiteral("super+shift+t"));
    EXPECT_EQ(pressesAfterWaitingFor(1), 1);
    // Events arrive in order: had space fired, the count would pass 2 with the second t.
    press(QStringLiteral("super+shift+space"));
    press(QStringLiteral("super+shift+t"));
    EXPECT_EQ(pressesAfterWaitingFor(2), 2);

    EXPECT_EQ(otherProgramGrabs("0x20", "all"), QByteArray("grabbed"));
    EXPECT_EQ(otherProgramGrabs("0x74", "all"), QByteArray("refused 10"));
}

// A keyboard layout that moves the key elsewhere is followed; a mapping notice that changes
// nothing for the key (another keyboard starting to type sends one) keeps the grab as it is.
TEST_F(X11HotKeyTest, theKeyIsFollowedToAnotherKeycodeAfterALayoutChange)
{
    ASSERT_TRUE(registerCounting(HotKeyChoice::t).ok());
    xdotool({QStringLiteral("key"), QStringLiteral("shift")});   // a mapping notice, nothing moved
    press(QStringLiteral("super+shift+t"));
    EXPECT_EQ(pressesAfterWaitingFor(1), 1);

    ASSERT_TRUE(server->run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode 28 = NoSymbol"),
                                                         QStringLiteral("-e"), QStringLiteral("keycode 200 = t T")}));
    test::spinFor(300ms);   // the notice reaches the grabber through the event loop
    press(QStringLiteral("super+shift+t"));
    EXPECT_EQ(pressesAfterWaitingFor(2), 2);
    EXPECT_EQ(otherProgramGrabs("0x74", "all"), QByteArray("refused 10"));
}

TEST_F(X11HotKeyTest, aKeyMovedOntoACombinationAnotherProgramHoldsIsReportedLost)
{
    ASSERT_TRUE(server->run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode 200 = F20")}));
    ASSERT_EQ(otherProgramGrabs("0xffd1", "all"), QByteArray("grabbed"));   // Super+Shift at keycode 200
    ASSERT_TRUE(registerCounting(HotKeyChoice::t).ok());
    std::optional<Error> lost;
    hotKey->setLostHandler([&lost](const Error& error) { lost = error; });

    ASSERT_TRUE(server->run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode 28 = NoSymbol"),
                                                         QStringLiteral("-e"), QStringLiteral("keycode 200 = t T")}));
    ASSERT_TRUE(test::waitUntil([&lost] { return lost.has_value(); }));
    EXPECT_EQ(lost->errorDescription(), QStringLiteral("Could not register shortcut (10)."));
    EXPECT_FALSE(hotKey->isRegistered());
}

TEST_F(X11HotKeyTest, unregisteringAndDestroyingFreeTheCombination)
{
    ASSERT_TRUE(registerCounting(HotKeyChoice::returnKey).ok());
    hotKey->unregister();
    hotKey->unregister();
    EXPECT_EQ(otherProgramGrabs("0xff0d", "all"), QByteArray("grabbed"));

    ASSERT_TRUE(registerCounting(HotKeyChoice::h).ok());
    hotKey.reset();
    EXPECT_EQ(otherProgramGrabs("0x68", "all"), QByteArray("grabbed"));
}

TEST_F(X11HotKeyTest, aGrabberDestroyedRightAfterGrabbingIsNotTouchedAgain)
{
    // The grabber lives in storage the test owns, so that whatever the event loop does with
    // it after its destruction meets scribbled memory rather than a copy that still looks
    // valid.
    alignas(X11HotKeyGrabber) unsigned char storage[sizeof(X11HotKeyGrabber)];
    auto* grabber = new (storage) X11HotKeyGrabber(server->displayName());
    ASSERT_TRUE(grabber->grab(HotKeyChoice::t, [] {}).ok());
    grabber->~X11HotKeyGrabber();
    std::memset(storage, 0xA5, sizeof storage);
    test::spinFor(100ms);
    EXPECT_EQ(otherProgramGrabs("0x74", "all"), QByteArray("grabbed"));
}

TEST_F(X11HotKeyTest, theDisplayGoingAwayIsSurvived)
{
    ASSERT_TRUE(registerCounting(HotKeyChoice::space).ok());
    server->kill();
    test::spinFor(300ms);   // the socket reports the hang-up
    // Registering again connects anew. Other sessions on this machine may already have
    // taken the freed display number, so only a failure's wording is certain.
    const VoidResult again = registerCounting(HotKeyChoice::space);
    if (!again.ok()) {
        EXPECT_TRUE(again.error().message.contains(server->displayName())) << again.error().message.toStdString();
    }
    hotKey->unregister();
}

TEST(X11HotKeyWithoutDisplay, registeringFailsClearly)
{
    GlobalHotKey hotKey(std::make_unique<X11HotKeyGrabber>(":4093"));
    const VoidResult result = hotKey.registerHotKey(HotKeyChoice::space, [] {});
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().message.startsWith(QStringLiteral("Could not connect to the X display :4093")))
        << result.error().message.toStdString();
    hotKey.unregister();
}

TEST(X11Keysyms, matchTheChoices)
{
    EXPECT_EQ(keysym(HotKeyChoice::space), 0x20u);
    EXPECT_EQ(keysym(HotKeyChoice::t), 0x74u);
    EXPECT_EQ(keysym(HotKeyChoice::h), 0x68u);
    EXPECT_EQ(keysym(HotKeyChoice::returnKey), 0xff0du);
}

} // namespace
} // namespace pw
