/*
 * Tests GlobalHotKey against a fake grabber that logs each grab and release and lets the test fire
 * the stored press callback. The fixture hands the fake to GlobalHotKey as a unique_ptr but keeps
 * a raw pointer to it, so a test can set a refusal code or press the key after registering. The
 * logs show that every registration releases before it grabs, that a refused grab leaves nothing
 * active, and that the grabber dies with its GlobalHotKey.
 */
#include "services/hotkey/GlobalHotKey.h"
#include "services/hotkey/HotKeyError.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace pw {
namespace {

// Records what the key grab is asked to do and lets the test press the key.
struct FakeGrabber final : HotKeyGrabbing {
    QStringList* log;
    // When set, grab still logs the attempt but returns a registration error with this code and
    // keeps no callback.
    std::optional<int> refuseWith;
    std::function<void()> onPressed;

    explicit FakeGrabber(QStringList* l) : log(l) {}
    ~FakeGrabber() override { log->append(QStringLiteral("destroyed")); }

    VoidResult grab(HotKeyChoice choice, std::function<void()> pressed) override
    {
        log->append(QStringLiteral("grab ") + rawValue(choice));
        if (refuseWith)
            return HotKeyError::registration(*refuseWith);
        onPressed = std::move(pressed);
        return {};
    }
    void release() override
    {
        log->append(QStringLiteral("release"));
        onPressed = nullptr;
    }
    void press() const
    {
        // The callback is copied before it runs, so an action that registers again and replaces
        // onPressed still finishes from the copy.
        if (const auto pressed = onPressed)
            pressed();
    }
};

class GlobalHotKeyTest : public testing::Test {
protected:
    QStringList log;
    // Fields initialize in declaration order, so log exists before the grabber takes its address
    // and grabber is set before hotKey adopts it.
    FakeGrabber* grabber = new FakeGrabber(&log);   // owned by hotKey
    GlobalHotKey hotKey{std::unique_ptr<HotKeyGrabbing>(grabber)};
    int presses = 0;
};

TEST_F(GlobalHotKeyTest, registeringGivesUpThePreviousShortcutFirst)
{
    ASSERT_TRUE(hotKey.registerHotKey(HotKeyChoice::space, [this] { ++presses; }).ok());
    ASSERT_TRUE(hotKey.registerHotKey(HotKeyChoice::t, [this] { presses += 10; }).ok());
    // Even the first registration releases before grabbing, so the log opens with a release
    // although nothing was held.
    EXPECT_EQ(log, QStringList({"release", "grab space", "release", "grab t"}));
    grabber->press();
    EXPECT_EQ(presses, 10);   // the action kept with the latest registration
    EXPECT_TRUE(hotKey.isRegistered());
}

TEST_F(GlobalHotKeyTest, aRefusedShortcutLeavesNoneActive)
{
    ASSERT_TRUE(hotKey.registerHotKey(HotKeyChoice::space, [this] { ++presses; }).ok());
    grabber->refuseWith = 10;
    const VoidResult result = hotKey.registerHotKey(HotKeyChoice::h, [this] { ++presses; });
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(HotKeyError::is(result.error(), HotKeyError::Code::registration));
    EXPECT_EQ(result.error().message, QStringLiteral("Could not register shortcut (10)."));
    EXPECT_FALSE(hotKey.isRegistered());
    // The release happened before the refused grab, so the space action is gone too and the press
    // below adds nothing.
    EXPECT_EQ(log, QStringList({"release", "grab space", "release", "grab h"}));
    grabber->press();
    EXPECT_EQ(presses, 0);
}

TEST_F(GlobalHotKeyTest, unregisteringTwiceIsHarmless)
{
    ASSERT_TRUE(hotKey.registerHotKey(HotKeyChoice::space, [this] { ++presses; }).ok());
    hotKey.unregister();
    hotKey.unregister();
    EXPECT_FALSE(hotKey.isRegistered());
    grabber->press();
    EXPECT_EQ(presses, 0);
}

TEST_F(GlobalHotKeyTest, anActionMayRegisterAgainWhileRunning)
{
    ASSERT_TRUE(hotKey.registerHotKey(HotKeyChoice::space, [this] {
                         ++presses;
                         (void)hotKey.registerHotKey(HotKeyChoice::t, [this] { presses += 100; });
                     }).ok());
    // The first press runs the space action, which registers t in its place; the second press
    // reaches only the t action, giving 1 + 100 = 101.
    grabber->press();
    EXPECT_EQ(presses, 1);
    grabber->press();
    EXPECT_EQ(presses, 101);
}

TEST(GlobalHotKeyLifetime, theGrabberGoesWithTheObject)
{
    QStringList log;
    {
        GlobalHotKey hotKey(std::make_unique<FakeGrabber>(&log));
        ASSERT_TRUE(hotKey.registerHotKey(HotKeyChoice::space, [] {}).ok());
    }
    // The grabber's destructor is the last thing logged once hotKey leaves its scope.
    EXPECT_EQ(log.last(), QStringLiteral("destroyed"));
}

TEST(HotKeyErrorText, carriesTheStatus)
{
    EXPECT_EQ(HotKeyError::registration(-9878).message, QStringLiteral("Could not register shortcut (-9878)."));
}

} // namespace
} // namespace pw
