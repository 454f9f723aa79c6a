/*
 * Table-driven tests of the creature's placement rules: which display is preferred or nearest, how
 * an origin is clamped, snapped, restored, dragged and released, where panels open beside the
 * creature, and how Qt geometry maps into the placement space, whose y grows upward from the
 * primary display's bottom. Each row carries a name that is printed with any failing expectation.
 */
#include "app/CreaturePlacement.h"
#include "app/DesktopSpace.h"
#include "app/ScreenPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Readable failures for points (gtest finds this by argument-dependent lookup).
void PrintTo(const QPointF& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }

namespace pw {
namespace {

// With the 8-point inset this gives the 84 (76 + 8) that recurs in the expected origins.
constexpr QSizeF creatureSize{76, 76};

// Arguments are x, y, width, height in the placement space, where y grows upward, so a visible
// frame starting at y = 70 sits above a 70-point dock at the bottom.
DesktopRect rect(double x, double y, double w, double h) { return {x, y, w, h}; }

// One 1440 x 900 display with a 25-point top bar and the dock at the bottom (70 points).
const DesktopScreen laptop{rect(0, 0, 1440, 900), rect(0, 70, 1440, 805)};
// The same display with nothing but the top bar.
const DesktopScreen bare{rect(0, 0, 1440, 900), rect(0, 0, 1440, 875)};

// expected is nullopt where no display can be chosen.
struct PreferredCase {
    std::string name;
    QList<DesktopRect> frames;
    QList<DesktopRect> visible;
    std::optional<qsizetype> expected;
};

// The rows fix these rules: empty or mismatched lists give no index; an inset of more than 4
// points at the bottom, left or right marks a dock, and the first docked display wins; a top inset
// alone, or insets of at most 4 points, fall back to the display with the smallest frame x, again
// the first on a tie.
TEST(ScreenPlacement, PreferredIndexFindsTheDockElseTheLeftmostDisplay)
{
    const PreferredCase cases[] = {
        {"no displays", {}, {}, std::nullopt},
        {"lists of different lengths", {rect(0, 0, 1440, 900)}, {}, std::nullopt},
        {"one display, dock at the bottom", {laptop.frame}, {laptop.visibleFrame}, 0},
        {"one display without any inset", {bare.frame}, {bare.visibleFrame}, 0},
        {"second display has a 70-point dock",
         {rect(0, 0, 1440, 900), rect(1440, 0, 1440, 900)},
         {rect(0, 0, 1440, 875), rect(1440, 70, 1440, 805)}, 1},
        {"dock on the left edge of the second",
         {rect(0, 0, 1440, 900), rect(1440, 0, 1440, 900)},
         {rect(0, 0, 1440, 875), rect(1500, 0, 1380, 875)}, 1},
        {"dock on the right edge of the second",
         {rect(0, 0, 1440, 900), rect(1440, 0, 1440, 900)},
         {rect(0, 0, 1440, 875), rect(1440, 0, 1380, 875)}, 1},
        {"a top panel alone is no dock: leftmost wins",
         {rect(0, 0, 1440, 900), rect(-1920, 0, 1920, 1080)},
         {rect(0, 0, 1440, 800), rect(-1920, 0, 1920, 1080)}, 1},
        {"auto-hidden docks (4 points) on both: leftmost wins",
         {rect(0, 0, 1440, 900), rect(-1920, 0, 1920, 1080)},
         {rect(0, 4, 1440, 871), rect(-1920, 4, 1920, 1076)}, 1},
        {"just over 4 points counts as a dock",
         {rect(0, 0, 1440, 900), rect(-1920, 0, 1920, 1080)},
         {rect(0, 4.5, 1440, 870.5), rect(-1920, 4, 1920, 1076)}, 0},
        {"equal docks: the first one",
         {rect(0, 0, 1440, 900), rect(1440, 0, 1440, 900)},
         {rect(0, 70, 1440, 805), rect(1440, 70, 1440, 805)}, 0},
        {"equal leftmost frames: the first one",
         {rect(0, 0, 1440, 900), rect(0, 900, 1440, 900)},
         {rect(0, 0, 1440, 900), rect(0, 900, 1440, 900)}, 0},
    };
    // Streaming c.name adds the row's name to the failure message.
    for (const PreferredCase& c : cases)
        EXPECT_EQ(ScreenPlacement::preferredIndex(c.frames, c.visible), c.expected) << c.name;
}

// origin is the window's origin; the test measures from the centre 38 points up and right of it.
struct NearestCase {
    std::string name;
    QPointF origin;
    QList<DesktopRect> frames;
    std::optional<qsizetype> expected;
};

// A centre exactly on the shared edge x = 1440 counts for the first display; a centre off every
// display goes to the nearer frame, and equal distances go to the first, as with centre (1440,
// -1962).
TEST(ScreenPlacement, NearestIndexMeasuresFromTheWindowCentre)
{
    // Two 1440 x 900 displays side by side, sharing the edge x = 1440.
    const QList<DesktopRect> pair{rect(0, 0, 1440, 900), rect(1440, 0, 1440, 900)};
    const NearestCase cases[] = {
        {"no displays", {0, 0}, {}, std::nullopt},
        {"a single display, however far", {90000, -5000}, {rect(0, 0, 1440, 900)}, 0},
        {"centre inside the second", {2000, 400}, pair, 1},
        {"origin on the first, centre on the second", {1420, 400}, pair, 1},
        {"centre on the shared edge: the first", {1440 - 38, 400}, pair, 0},
        {"beyond the right of both", {5000, 5000}, pair, 1},
        {"below both, nearer the first", {100, -3000}, pair, 0},
        {"equally far from both: the first", {1440 - 38, -2000}, pair, 0},
    };
    for (const NearestCase& c : cases)
        EXPECT_EQ(ScreenPlacement::nearestIndex(c.origin, creatureSize, c.frames), c.expected) << c.name;
}

struct PointCase {
    std::string name;
    QPointF input;
    QPointF expected;
};

// Origins are held between minX + 8 and maxX - width - 8, here 8 to 1356 across and 8 to 816 up.
// For a 2000 x 1000 window the lower bound 8 exceeds the upper bound 1440 - 2008 = -568 (and 900 -
// 1008 = -108 up), and the upper one is taken.
TEST(CreaturePlacement, ClampKeepsEightPointsInsideAndTheUpperBoundWins)
{
    const DesktopRect v = rect(0, 0, 1440, 900);
    const PointCase cases[] = {
        {"inside stays", {300, 300}, {300, 300}},
        {"far beyond the top right", {5000, 5000}, {1440 - 84, 900 - 84}},
        {"beyond the bottom left", {-50, -50}, {8, 8}},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(CreaturePlacement::clampedOrigin(c.input, creatureSize, v), c.expected) << c.name;

    // A window taller and wider than the area: the upper bound (right, top) decides.
    EXPECT_EQ(CreaturePlacement::clampedOrigin({50, 50}, QSizeF(2000, 1000), v), QPointF(1440 - 2008, 900 - 1008));
}

// Distances are measured after clamping, from the bounds 8 to 1356 across and 78 to 791 up.
// Example: (20, 90) is 12 from the left bound and 12 from the bottom bound, and left wins; (1334,
// 769) is 22 from both right and top, and right wins.
TEST(CreaturePlacement, SnapGoesToTheNearestEdgeWithTiesToLeftRightBottomTop)
{
    const DesktopRect v = rect(0, 70, 1440, 805);   // maxX 1440, maxY 875
    const PointCase cases[] = {
        {"as far from the left as from the bottom: left", {20, 90}, {8, 90}},
        {"middle, nearest the bottom", {600, 150}, {600, 78}},
        {"middle, nearest the top", {600, 700}, {600, 875 - 84}},
        {"middle, nearest the right", {1300, 450}, {1440 - 84, 450}},
        {"middle, nearest the left", {100, 450}, {8, 450}},
        {"as far from the right as from the top: right", {1440 - 76 - 30, 875 - 76 - 30}, {1440 - 84, 875 - 106}},
        {"as far from the bottom as from the top: bottom", {700, 70 + (805 - 76) / 2.0}, {700, 78}},
        {"off the display: clamped first, then snapped", {-400, 5000}, {8, 875 - 84}},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(CreaturePlacement::snappedOrigin(c.input, creatureSize, v), c.expected) << c.name;
}

// Each saved coordinate may be missing on its own; either one missing counts as nothing saved.
struct RestoreCase {
    std::string name;
    std::optional<double> x;
    std::optional<double> y;
    QList<DesktopScreen> screens;
    std::optional<QPointF> expected;
};

// Without both coordinates the origin is 14 points in from the lower-left of the preferred
// display's visible frame; a saved pair is clamped on its nearest display's visible frame, so
// (4000, 300) lands at 2880 - 84 on the second display. No display gives nullopt, whether or not
// anything is saved.
TEST(CreaturePlacement, RestoreUsesBothSavedCoordinatesElseTheDockCorner)
{
    // bare has no dock, so the second display, with its 70-point dock at the bottom, is the
    // preferred one for the default corner.
    const QList<DesktopScreen> twoWithDockOnSecond{
        bare, {rect(1440, 0, 1440, 900), rect(1440, 70, 1440, 805)}};
    const RestoreCase cases[] = {
        {"first launch, dock at the bottom", {}, {}, {laptop}, QPointF(0 + 14, 70 + 14)},
        {"first launch, dock on the second display", {}, {}, twoWithDockOnSecond, QPointF(1440 + 14, 70 + 14)},
        {"only x saved: default corner", 500.0, {}, {laptop}, QPointF(14, 84)},
        {"only y saved: default corner", {}, 500.0, {laptop}, QPointF(14, 84)},
        {"saved inside", 500.0, 300.0, {laptop}, QPointF(500, 300)},
        {"saved (5000, 5000) on one 1440 x 900 display", 5000.0, 5000.0, {laptop}, QPointF(1440 - 84, 875 - 84)},
        {"saved on a display that is gone", 3000.0, 300.0, {laptop}, QPointF(1440 - 84, 300)},
        {"saved beside the second display", 4000.0, 300.0, twoWithDockOnSecond, QPointF(2880 - 84, 300)},
        {"no display at all", 500.0, 300.0, {}, std::nullopt},
        {"no display and nothing saved", {}, {}, {}, std::nullopt},
    };
    for (const RestoreCase& c : cases)
        EXPECT_EQ(CreaturePlacement::restoredOrigin(c.x, c.y, creatureSize, c.screens), c.expected) << c.name;
}

// A drag applies the clamp of clampedOrigin to the visible frame without snapping; only the
// release snaps, here from (610, 410) down to the bottom bound 78 (70 + 8).
TEST(CreaturePlacement, DragMovesByTheTranslationWithYDownAndClampsWithoutSnapping)
{
    const QList<DesktopScreen> screens{laptop};
    // 50 right and 30 down in the view's sense is 30 lower in the placement space.
    EXPECT_EQ(CreaturePlacement::draggedOrigin({300, 300}, {50, 30}, creatureSize, screens), QPointF(350, 270));
    // No snapping while dragging: the middle stays the middle.
    EXPECT_EQ(CreaturePlacement::draggedOrigin({600, 400}, {10, -10}, creatureSize, screens), QPointF(610, 410));
    // Pulled past the bottom edge: held 8 points inside the dock's top.
    EXPECT_EQ(CreaturePlacement::draggedOrigin({300, 100}, {0, 500}, creatureSize, screens), QPointF(300, 78));
    // With no display there is nothing to clamp to, so the drag yields no origin.
    EXPECT_EQ(CreaturePlacement::draggedOrigin({300, 300}, {50, 30}, creatureSize, {}), std::nullopt);

    // The release snaps the current origin on its nearest display.
    EXPECT_EQ(CreaturePlacement::releasedOrigin({610, 410}, creatureSize, screens), QPointF(610, 78));
    EXPECT_EQ(CreaturePlacement::releasedOrigin({610, 410}, creatureSize, {}), std::nullopt);
}

// creature is the creature window's rectangle and window the size of the panel to open; nullopt
// means the caller centres the panel.
struct BesideCase {
    std::string name;
    DesktopRect creature;
    QSizeF window;
    QList<DesktopScreen> screens;
    std::optional<QPointF> expected;
};

// The panel starts 12 points right of the creature with bottoms level, then is shifted inside the
// visible frame of the creature's display: a creature at x = 1356 gives 1356 + 88 = 1444, and 1444
// + 500 passes 1440, so it moves back to 940. A creature only touching a display's edge is placed
// on the next one.
TEST(CreaturePlacement, PanelsOpenBesideTheCreatureInsideTheVisibleFrame)
{
    const QSizeF capture(500, 560);
    const QSizeF backpack(380, 430);
    // A display to the right of laptop with a 30-point inset at its bottom.
    const DesktopScreen right{rect(1440, 0, 1440, 900), rect(1440, 30, 1440, 870)};
    const BesideCase cases[] = {
        {"12 points right of the creature, bottoms level", rect(14, 84, 76, 76), backpack, {laptop},
         QPointF(14 + 76 + 12, 84)},
        {"at the right edge: flush with the visible frame, over the creature", rect(1356, 300, 76, 76), capture,
         {laptop}, QPointF(1440 - 500, 300)},
        {"near the top: pushed down inside", rect(300, 791, 76, 76), capture, {laptop}, QPointF(388, 875 - 560)},
        {"below the visible frame: pushed up to its bottom", rect(300, 10, 76, 76), capture, {laptop},
         QPointF(388, 70)},
        {"on the second display: its visible frame", rect(1500, 100, 76, 76), backpack, {laptop, right},
         QPointF(1588, 100)},
        {"only touching the first display's edge: the second", rect(1440, 100, 76, 76), backpack, {laptop, right},
         QPointF(1528, 100)},
        {"on no display: centred", rect(5000, 100, 76, 76), backpack, {laptop}, std::nullopt},
        {"no display at all: centred", rect(14, 84, 76, 76), backpack, {}, std::nullopt},
    };
    for (const BesideCase& c : cases)
        EXPECT_EQ(CreaturePlacement::besideCreature(c.creature, c.window, c.screens), c.expected) << c.name;
}

// The constructor takes the primary display's height; fromQt maps a Qt rectangle with y measured
// down from the top to 900 - y - height, so (0, 24, 1440, 876) becomes (0, 0, 1440, 876) and a
// display below the primary gets y = -900.
TEST(DesktopSpace, QtGeometryTurnsUpsideDownAroundThePrimaryBottom)
{
    // A 1440 x 900 primary display with a 24-pixel panel at the top, a second one to its
    // right and a third one below it.
    const DesktopSpace space(900);
    EXPECT_EQ(space.fromQt(QRect(0, 0, 1440, 900)), rect(0, 0, 1440, 900));
    EXPECT_EQ(space.fromQt(QRect(0, 24, 1440, 876)), rect(0, 0, 1440, 876));
    // A display taller than the primary reaches below its bottom: 900 - 0 - 1024 = -124.
    EXPECT_EQ(space.fromQt(QRect(1440, 0, 1280, 1024)), rect(1440, -124, 1280, 1024));
    EXPECT_EQ(space.fromQt(QRect(0, 900, 1440, 900)), rect(0, -900, 1440, 900));

    // The creature in the lower-left corner of the primary display, 14 in.
    EXPECT_EQ(space.topLeftFor({14, 14}, creatureSize), QPoint(14, 900 - 14 - 76));
    // The round trip must return each rectangle exactly, including negative coordinates and a 1 x
    // 1 rectangle at the primary's far corner.
    for (const QRect& r : {QRect(14, 810, 76, 76), QRect(-300, -20, 500, 560), QRect(1440, 900, 1, 1)})
        EXPECT_EQ(space.toQt(space.fromQt(r)), r);
}

} // namespace
} // namespace pw
