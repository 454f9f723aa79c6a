/*
 * Checks the CreatureView built by the fixture. The badge shows the count of active threads. The
 * button's accessible name and mood follow the AppState's creature state. The context menu calls
 * back into the fixture's callbacks. Hovering grows the sprite with an animation unless reduced
 * motion is on. Each test makes a fresh view, after seeding the repository where threads are
 * needed.
 */
#include "CreatureFixture.h"

#include <QAccessible>
#include <QAction>
#include <QEnterEvent>
#include <QMenu>

namespace pw::test {
namespace {

using namespace std::chrono_literals;

using CreatureViewTest = CreatureFixture;

TEST_F(CreatureViewTest, BadgeShowsTheNumberOfActiveThreads)
{
    // Zero active threads hides the badge. Otherwise the badge shows the plain count.
    struct Case {
        int active;
        bool shown;
        QString text;
    } const cases[] = {
        {0, false, {}},
        {1, true, QStringLiteral("1")},
        {12, true, QStringLiteral("12")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        // The records are cleared before each case, so the counts do not add up across cases. Each
        // makeView then replaces the previous view.
        repository->records.clear();
        loadActive(c.active);
        makeView();
        EXPECT_EQ(!badge()->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_EQ(badge()->text(), c.text);
            // No singular form.
            EXPECT_EQ(badge()->accessibleName(), c.text + QStringLiteral(" active threads"));
            // Over the creature's top-right corner, inside the view.
            EXPECT_EQ(badge()->geometry().right(), button()->geometry().right());
            EXPECT_EQ(badge()->geometry().top(), button()->geometry().top());
            // Width is at least height, so the badge is never narrower than tall.
            EXPECT_GE(badge()->width(), badge()->height());
        }
    }
}

TEST_F(CreatureViewTest, BadgeFollowsTheThreadList)
{
    loadActive(1);
    makeView();
    ASSERT_FALSE(badge()->isHidden());
    // Completing the only active thread brings the count to zero, and the badge hides without the
    // view being rebuilt.
    await(state->complete(state->threads().first()));
    EXPECT_TRUE(badge()->isHidden());
}

TEST_F(CreatureViewTest, BadgeIsWhiteOnTheAccentColour)
{
    loadActive(3);
    makeView();
    const QImage drawn = badge()->grab().toImage();
    // Three pixels in from the left edge at mid-height is inside the badge's fill and away from
    // the digits.
    EXPECT_EQ(QColor(drawn.pixel(3, badge()->height() / 2)), QColor(0xC8, 0x5F, 0x2D));
    bool hasWhite = false;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            hasWhite = hasWhite || drawn.pixelColor(x, y).lightnessF() > 0.95;
    EXPECT_TRUE(hasWhite);
}

TEST_F(CreatureViewTest, LayoutTooltipAndNames)
{
    makeView();
    // The view is 4 larger than the button on each axis, which leaves room for the badge at the
    // corner.
    EXPECT_EQ(view->size(), QSize(76, 76));
    EXPECT_EQ(button()->size(), QSize(72, 72));
    EXPECT_EQ(button()->toolTip(), QStringLiteral("Click to open the backpack. Drag to move Pocketwisp."));
    EXPECT_EQ(button()->objectName(), QStringLiteral("creatureButton"));
    // No background fill, so the desktop shows around the creature.
    EXPECT_FALSE(view->autoFillBackground());
}

TEST_F(CreatureViewTest, AccessibleNameFollowsTheMood)
{
    makeView();
    // Before any change, the state is idle and the name is idle's description.
    EXPECT_EQ(button()->accessibleName(), QStringLiteral("Pocketwisp is ready"));
    for (const CreatureState mood : allCreatureStates()) {
        state->setCreatureState(mood);
        EXPECT_EQ(button()->accessibleName(), accessibilityDescription(mood));
        EXPECT_EQ(button()->mood(), mood);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button());
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), accessibilityDescription(mood));
        EXPECT_EQ(accessible->role(), QAccessible::Button);
    }
}

TEST_F(CreatureViewTest, AfterASaveTheLabelSaysSavedUntilTheMoodSettles)
{
    makeView();
    QStringList names;
    // Each mood change is recorded as it happens, so the passing "saved" state is caught even
    // though the state then moves on.
    QObject::connect(state.get(), &AppState::creatureStateChanged, view.get(),
                     [&] { names.append(button()->accessibleName()); });
    ThreadDraft draft;
    draft.note = QStringLiteral("Reply to the review");
    ASSERT_TRUE(static_cast<bool>(await(state->createThread(draft))));
    // A new thread first shows carrying, then settles on backpack because one active thread now
    // exists.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Pocketwisp saved a thread"),
                                  QStringLiteral("Pocketwisp is carrying unfinished threads")}));
    EXPECT_EQ(badge()->text(), QStringLiteral("1"));
}

TEST(CreatureDescriptions, TableOfMoods)
{
    // The full mood's text uses a typographic apostrophe, written here as UTF-8 bytes.
    const std::pair<CreatureState, QString> table[] = {
        {CreatureState::idle, QStringLiteral("Pocketwisp is ready")},
        {CreatureState::listening, QStringLiteral("Pocketwisp is listening")},
        {CreatureState::carrying, QStringLiteral("Pocketwisp saved a thread")},
        {CreatureState::backpack, QStringLiteral("Pocketwisp is carrying unfinished threads")},
        {CreatureState::full, QString::fromUtf8("Pocketwisp\xE2\x80\x99s backpack is full")},
        {CreatureState::returning, QStringLiteral("Pocketwisp is returning a thread")},
        {CreatureState::quiet, QStringLiteral("Pocketwisp is in quiet mode")},
        {CreatureState::sleeping, QStringLiteral("Pocketwisp is sleeping")},
        {CreatureState::celebrating, QStringLiteral("Pocketwisp is celebrating a completed thread")},
        {CreatureState::confused, QStringLiteral("Pocketwisp needs attention")},
    };
    for (const auto& [mood, text] : table)
        EXPECT_EQ(accessibilityDescription(mood), text) << toText(mood).toStdString();
}

// Separators are shown as "---", so a list comparison checks where they sit.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    return texts;
}

// Returns nullptr when no action has that text. The tests call trigger on the result directly, so
// a missing entry fails there.
QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

TEST_F(CreatureViewTest, ContextMenuOffersCaptureThenBackpack)
{
    makeView();
    // The menu is made without a parent, so the unique_ptr owns it.
    std::unique_ptr<QMenu> menu(view->createContextMenu(nullptr));
    EXPECT_EQ(menuTexts(menu.get()), (QStringList{QStringLiteral("Capture Thread\u2026"), QStringLiteral("Open Backpack")}));
    actionNamed(menu.get(), QStringLiteral("Capture Thread\u2026"))->trigger();
    EXPECT_EQ(captureOpened, 1);
    actionNamed(menu.get(), QStringLiteral("Open Backpack"))->trigger();
    EXPECT_EQ(backpackOpened, 1);
}

// Library, settings and quit entries, after a separator, appear only when those callbacks are set.
// Without them the menu has just the two entries above.
TEST_F(CreatureViewTest, ContextMenuStandsInForAMissingTray)
{
    int library = 0, settings = 0, quits = 0;
    CreatureCallbacks c = callbacks();
    c.showLibrary = [&] { ++library; };
    c.showSettings = [&] { ++settings; };
    c.quit = [&] { ++quits; };
    makeView(c);
    std::unique_ptr<QMenu> menu(view->createContextMenu(nullptr));
    EXPECT_EQ(menuTexts(menu.get()),
              (QStringList{QStringLiteral("Capture Thread\u2026"), QStringLiteral("Open Backpack"), QStringLiteral("---"),
                           QStringLiteral("All Threads"), QStringLiteral("Settings\u2026"),
                           QStringLiteral("Quit Pocketwisp")}));
    actionNamed(menu.get(), QStringLiteral("All Threads"))->trigger();
    actionNamed(menu.get(), QStringLiteral("Settings\u2026"))->trigger();
    actionNamed(menu.get(), QStringLiteral("Quit Pocketwisp"))->trigger();
    EXPECT_EQ(std::tuple(library, settings, quits), std::tuple(1, 1, 1));
}

void hover(QWidget* widget, bool entering)
{
    if (entering) {
        // The enter position is given as 36, 36 in local coordinates and mapped to the screen, so
        // the button sees a real hover over its centre.
        QEnterEvent enter(QPointF(36, 36), QPointF(36, 36), widget->mapToGlobal(QPointF(36, 36)));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

TEST_F(CreatureViewTest, HoverGrowsTheCreatureWithAShortAnimation)
{
    makeView();
    hover(button(), true);
    EXPECT_TRUE(button()->isHovered());
    // Animated, not jumped.
    EXPECT_LT(button()->spriteScale(), CreatureButton::hoverScale);
    EXPECT_TRUE(waitUntil([&] { return qFuzzyCompare(button()->spriteScale(), CreatureButton::hoverScale); }, 5s));
    hover(button(), false);
    EXPECT_FALSE(button()->isHovered());
    EXPECT_TRUE(waitUntil([&] { return qFuzzyCompare(button()->spriteScale(), 1.0); }, 5s));
}

TEST_F(CreatureViewTest, ReduceMotionKeepsTheCreatureItsSize)
{
    AppearanceSource::instance().setReduceMotionOverride(true);
    makeView();
    hover(button(), true);
    EXPECT_TRUE(button()->isHovered());
    // 400 ms is enough for a hover animation to start, yet the scale must not move at all.
    spinFor(400ms);
    EXPECT_DOUBLE_EQ(button()->spriteScale(), 1.0);
}

TEST_F(CreatureViewTest, ReduceMotionSwitchedOnWhileHoveredShrinksBack)
{
    makeView();
    hover(button(), true);
    ASSERT_TRUE(waitUntil([&] { return qFuzzyCompare(button()->spriteScale(), CreatureButton::hoverScale); }, 5s));
    AppearanceSource::instance().setReduceMotionOverride(true);
    // Turning on reduced motion resets the scale at once, with no wait, while the pointer is still
    // over the button.
    EXPECT_DOUBLE_EQ(button()->spriteScale(), 1.0);
}

} // namespace
} // namespace pw::test
