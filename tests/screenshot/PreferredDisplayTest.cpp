/*
 * Table-driven tests for preferredDisplay and overlapArea. The cases expect the choice to come
 * from the given process's largest non-empty window: the display sharing the most pixels with it
 * wins, and ties go to the first listed window or display. Without such a window, or when it
 * overlaps no display, the display under the pointer is chosen. Without a pointer, or when the
 * pointer is outside every display, the first listed display is chosen. Only an empty display list
 * gives no result.
 */
#include "services/screenshot/PreferredDisplay.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// Two side-by-side 1440x900 displays, as in the test desktop.
const ScreenDisplay left{"LEFT", QRect(0, 0, 1440, 900)};
// RIGHT starts at the column just past LEFT's last one (1439), so x = 1440 already belongs to
// RIGHT.
const ScreenDisplay right{"RIGHT", QRect(1440, 0, 1440, 900)};

ScreenWindow window(std::optional<std::int32_t> pid, QRect frame) { return {pid, frame}; }

// One scenario: the inputs to preferredDisplay and the identifier it should return, with nullopt
// meaning no display at all.
struct Case {
    const char* name;
    QList<ScreenDisplay> displays;
    QList<ScreenWindow> windows;
    std::optional<std::int32_t> pid;
    std::optional<QPoint> pointer;
    std::optional<QByteArray> expected;   // display identifier
};

// Makes gtest print only the case name instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PreferredDisplayTest : public testing::TestWithParam<Case> {};

TEST_P(PreferredDisplayTest, choosesTheDisplay)
{
    const Case& c = GetParam();
    const auto chosen = preferredDisplay({c.displays, c.windows}, c.pid, c.pointer);
    // Asserting first means *c.expected is dereferenced only when both optionals hold a value.
    ASSERT_EQ(chosen.has_value(), c.expected.has_value());
    if (chosen) {
        EXPECT_EQ(chosen->identifier, *c.expected);
    }
}

// Pointer positions well inside LEFT and RIGHT, usually placed on the display the window should
// not choose.
const QPoint onLeft(100, 100);
const QPoint onRight(2000, 100);

// The name generator turns each case name into the test name, so names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferredDisplayTest,
    testing::Values(
        Case{"noProcessUsesThePointersDisplay", {left, right}, {window(7, QRect(0, 0, 500, 500))}, std::nullopt, onRight, "RIGHT"},
        Case{"windowOfTheProcessWins", {left, right}, {window(7, QRect(1500, 10, 500, 500))}, 7, onLeft, "RIGHT"},
        Case{"otherProcessesWindowsDoNotCount", {left, right}, {window(8, QRect(1500, 10, 500, 500))}, 7, onLeft, "LEFT"},
        Case{"windowsWithoutProcessDoNotCount", {left, right}, {window(std::nullopt, QRect(1500, 10, 500, 500))}, 7, onLeft, "LEFT"},
        Case{"zeroWideWindowIsIgnored", {left, right}, {window(7, QRect(1500, 10, 0, 500))}, 7, onLeft, "LEFT"},
        Case{"zeroHighWindowIsIgnored", {left, right}, {window(7, QRect(1500, 10, 500, 0))}, 7, onLeft, "LEFT"},
        Case{"negativeSizedWindowIsIgnored", {left, right}, {window(7, QRect(1500, 10, -40, 500))}, 7, onLeft, "LEFT"},
        Case{"onePixelWindowCounts", {left, right}, {window(7, QRect(1500, 10, 1, 1))}, 7, onLeft, "RIGHT"},
        Case{"largestWindowOfTheProcessDecides", {left, right},
             {window(7, QRect(0, 0, 300, 300)), window(7, QRect(1500, 0, 600, 600)), window(7, QRect(10, 10, 200, 200))},
             7, onLeft, "RIGHT"},
        Case{"equalAreasFirstListedWindowWins", {left, right},
             {window(7, QRect(1500, 0, 400, 300)), window(7, QRect(0, 0, 300, 400))}, 7, onLeft, "RIGHT"},
        Case{"windowSpreadOverTwoDisplaysTakesTheLargerPart", {left, right},
             {window(7, QRect(1200, 100, 800, 400))}, 7, onLeft, "RIGHT"},   // 240 left, 560 right
        Case{"windowSpreadTheOtherWay", {left, right},
             {window(7, QRect(1000, 100, 800, 400))}, 7, onRight, "LEFT"},   // 440 left, 360 right
        Case{"equalPartsTakeTheFirstListedDisplay", {right, left},
             {window(7, QRect(1040, 100, 800, 400))}, 7, onLeft, "RIGHT"},   // 400 each; RIGHT listed first
        Case{"windowOutsideEveryDisplayFallsBackToThePointer", {left, right},
             {window(7, QRect(5000, 5000, 300, 300))}, 7, onRight, "RIGHT"},
        Case{"windowTouchingOnlyAnEdgeHasNoOverlap", {left, right},
             {window(7, QRect(2880, 0, 300, 300))}, 7, onLeft, "LEFT"},
        Case{"pointerOutsideEveryDisplayTakesTheFirst", {right, left}, {}, std::nullopt, QPoint(-5, -5), "RIGHT"},
        Case{"pointerOnTheRightEdgeBelongsToTheNextDisplay", {left, right}, {}, std::nullopt, QPoint(1440, 0), "RIGHT"},
        Case{"pointerOnTheLastColumn", {left, right}, {}, std::nullopt, QPoint(1439, 899), "LEFT"},
        Case{"unknownPointerTakesTheFirst", {right, left}, {}, std::nullopt, std::nullopt, "RIGHT"},
        Case{"processWithoutWindowsUsesThePointer", {left, right}, {}, 7, onRight, "RIGHT"},
        Case{"noDisplaysNoResult", {}, {window(7, QRect(0, 0, 300, 300))}, 7, onLeft, std::nullopt}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(OverlapArea, countsOnlySharedPixels)
{
    // The rectangles share columns 5..9 and rows 5..9, which is 5 × 5 = 25.
    EXPECT_EQ(overlapArea(QRect(0, 0, 10, 10), QRect(5, 5, 10, 10)), 25);
    // The second rectangle begins at column 10, just past the first one's last column 9, so
    // touching edges share nothing.
    EXPECT_EQ(overlapArea(QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)), 0);
    EXPECT_EQ(overlapArea(QRect(0, 0, 10, 10), QRect(20, 20, 10, 10)), 0);
    // A negative width makes the second rectangle empty, so nothing is shared.
    EXPECT_EQ(overlapArea(QRect(0, 0, 10, 10), QRect(2, 2, -5, 5)), 0);
    // Large frames do not overflow.
    EXPECT_EQ(overlapArea(QRect(0, 0, 100000, 100000), QRect(0, 0, 100000, 100000)), 10'000'000'000LL);
}

} // namespace
} // namespace pw
