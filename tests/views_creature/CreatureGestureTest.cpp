/*
 * Checks how the creature button tells a click from a drag. Only a left-button gesture counts.
 * Movement is measured in screen coordinates from the press, and a straight-line distance of 6 or
 * more makes it a drag. A drag reports each move past the threshold and its total at release,
 * while a click opens the backpack.
 */
#include "CreatureFixture.h"

#include <QtTest/QTest>

namespace pw::test {
namespace {

using CreatureGestureTest = CreatureFixture;

TEST_F(CreatureGestureTest, PressAndReleaseInPlaceOpensTheBackpack)
{
    makeView();
    view->show();
    // The button is 72 by 72, so 36, 36 is its centre.
    QTest::mouseClick(button(), Qt::LeftButton, {}, QPoint(36, 36));
    EXPECT_EQ(backpackOpened, 1);
    QTest::mouseClick(button(), Qt::LeftButton, {}, QPoint(70, 2)); // the whole square takes clicks
    EXPECT_EQ(backpackOpened, 2);
    EXPECT_TRUE(dragChanges.empty());
    EXPECT_TRUE(dragEnds.empty());
}

TEST_F(CreatureGestureTest, SixPointsOnScreenSeparateAClickFromADrag)
{
    // Distances are straight-line on screen: 4, 4 gives √32 ≈ 5.66, which is below 6 and so a
    // click, while −5, 4 gives √41 ≈ 6.40, which drags. Exactly 6 already drags.
    struct Case {
        const char* name;
        QPointF screenMove;
        bool drags;
    } const cases[] = {
        {"5 right", {5, 0}, false},
        {"3 right 4 down (5)", {3, 4}, false},
        {"6 right", {6, 0}, true},
        {"6 up", {0, -6}, true},
        {"4 right 4 down (5.66)", {4, 4}, false},
        {"5 left 4 down (6.40)", {-5, 4}, true},
    };
    makeView();
    const QPointF local(30, 30);
    const QPointF screen(500, 400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The logs are cleared for each case, because the fixture is shared across the loop.
        backpackOpened = 0;
        dragChanges.clear();
        dragEnds.clear();
        press(local, screen);
        moveTo(local + c.screenMove, screen + c.screenMove);
        release(local + c.screenMove, screen + c.screenMove);
        if (c.drags) {
            EXPECT_EQ(backpackOpened, 0);
            ASSERT_EQ(dragChanges.size(), 1u);
            EXPECT_EQ(dragChanges.front(), QSizeF(c.screenMove.x(), c.screenMove.y()));
            ASSERT_EQ(dragEnds.size(), 1u);
            EXPECT_EQ(dragEnds.front(), QSizeF(c.screenMove.x(), c.screenMove.y()));
        } else {
            EXPECT_EQ(backpackOpened, 1);
            EXPECT_TRUE(dragChanges.empty());
            EXPECT_TRUE(dragEnds.empty());
        }
    }
}

TEST_F(CreatureGestureTest, DragReportsTotalTranslationOnScreenWhileThePanelFollows)
{
    makeView();
    // The panel moves with the pointer, so the local position never changes.
    const QPointF local(30, 30);
    press(local, {100, 100});
    // A move of 3, 1 is under the threshold and is not reported. Once past it, each move reports
    // the total from the press, not the step since the last move.
    moveTo(local, {103, 101});
    moveTo(local, {110, 95});
    moveTo(local, {140, 130});
    // The release reports its own total as the end even though no move reached that point, so the
    // last change (40, 30) and the end (41, 31) differ.
    release(local, {141, 131});
    EXPECT_EQ(dragChanges, (std::vector<QSizeF>{QSizeF(10, -5), QSizeF(40, 30)}));
    EXPECT_EQ(dragEnds, (std::vector<QSizeF>{QSizeF(41, 31)}));
    EXPECT_EQ(backpackOpened, 0);
}

TEST_F(CreatureGestureTest, LocalMovementAloneIsNotADrag)
{
    makeView();
    // The pointer stays put on screen while the widget shifts beneath it.
    press({30, 30}, {100, 100});
    // Only screen movement counts, so a shift of 20, 20 in local coordinates with a still pointer
    // stays a click.
    moveTo({50, 50}, {100, 100});
    release({50, 50}, {100, 100});
    EXPECT_EQ(backpackOpened, 1);
    EXPECT_TRUE(dragEnds.empty());
}

TEST_F(CreatureGestureTest, ADragThatComesBackStillEndsAsADrag)
{
    makeView();
    press({30, 30}, {100, 100});
    moveTo({30, 30}, {110, 100});
    // Once the threshold has been crossed the gesture stays a drag, even after the pointer comes
    // back to under 6 from the press.
    moveTo({30, 30}, {101, 100});
    release({30, 30}, {100, 100});
    EXPECT_EQ(backpackOpened, 0);
    // The end reports zero translation instead of turning into a click.
    EXPECT_EQ(dragEnds, (std::vector<QSizeF>{QSizeF(0, 0)}));
}

TEST_F(CreatureGestureTest, ReleaseFarAwayWithoutMovesIsOneDrag)
{
    makeView();
    press({30, 30}, {100, 100});
    // A release with no moves still checks the distance, and produces one change and one end of
    // 20, 0.
    release({30, 30}, {120, 100});
    EXPECT_EQ(backpackOpened, 0);
    EXPECT_EQ(dragChanges, (std::vector<QSizeF>{QSizeF(20, 0)}));
    EXPECT_EQ(dragEnds, (std::vector<QSizeF>{QSizeF(20, 0)}));
}

TEST_F(CreatureGestureTest, OtherButtonsNeitherClickNorDrag)
{
    makeView();
    view->show();
    QTest::mouseClick(button(), Qt::RightButton, {}, QPoint(36, 36));
    QTest::mouseClick(button(), Qt::MiddleButton, {}, QPoint(36, 36));
    EXPECT_EQ(backpackOpened, 0);
    EXPECT_TRUE(dragEnds.empty());
}

TEST_F(CreatureGestureTest, KeyboardActivationOpensTheBackpack)
{
    makeView();
    // click() goes through the button's activation path without any mouse events, the same way
    // keyboard activation does.
    button()->click();
    EXPECT_EQ(backpackOpened, 1);
}

} // namespace
} // namespace pw::test
