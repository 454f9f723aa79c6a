/*
 * Walks the onboarding view through its pages with simulated clicks and checks each page's title,
 * body, creature mood, back button, main button label and page indicator against a table. It also
 * checks that the main button reports completion only on the last page, that each page carries its
 * icon, and that the page indicator holds out-of-range pages to its ends. The fixture builds the
 * view with a callback that counts completions and finds its children by object name. It shows the
 * window before every test, because visibility checks on child buttons only mean something once
 * the window is on screen.
 */
#include "views/creature/CreatureSprite.h"
#include "views/onboarding/OnboardingView.h"
#include "views/onboarding/PageIndicator.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace pw {
namespace {

class Onboarding : public ::testing::Test {
protected:
    int completions = 0;
    // Completions is declared above the view, so it is initialized first; the callback only
    // increments it, which lets tests count how often the view asked to finish.
    OnboardingView view{[this] { ++completions; }};

    QPushButton* back() const { return view.findChild<QPushButton*>(u"onboardingBackButton"_s); }
    QPushButton* main() const { return view.findChild<QPushButton*>(u"onboardingContinueButton"_s); }
    PageIndicator* indicator() const { return view.findChild<PageIndicator*>(u"pageIndicator"_s); }
    // The sprite is looked up by type alone, so this returns the first CreatureSprite child found.
    CreatureSprite* sprite() const { return view.findChild<CreatureSprite*>(); }
    QString label(const char* name) const { return view.findChild<QLabel*>(QLatin1String(name))->text(); }

    void SetUp() override
    {
        ASSERT_NE(back(), nullptr);
        ASSERT_NE(main(), nullptr);
        ASSERT_NE(indicator(), nullptr);
        ASSERT_NE(sprite(), nullptr);
        // The back button's isVisible is false for any hidden window, so the backShown column can
        // only be checked after the view is shown and exposed.
        view.resize(620, 520);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
};

struct PageCase {
    const char* title;
    const char* body;
    CreatureState mood;
    bool backShown;
    const char* mainLabel;
    const char* indicator;
};

// Row i describes page i; the number of rows must match OnboardingView::pages(), which the first
// test asserts.
const PageCase pageCases[] = {
    {"Hold your train of thought",
     "Before a meeting or task switch, press Super\u2013Shift\u2013Space and leave yourself a clean resume point.",
     CreatureState::idle, false, "Continue", "Page 1 of 3"},
    {"Nothing leaves this computer",
     "Pocketwisp cannot connect to the internet. Everything it remembers stays encrypted on this computer. It never "
     "uploads notes, screenshots, audio, app activity, attachments, or usage statistics.",
     CreatureState::quiet, true, "Continue", "Page 2 of 3"},
    {"A quiet place for unfinished work",
     "Click the creature to reopen your latest threads. Reminders are optional, local, and never nag.",
     CreatureState::backpack, true, "Start Holding Threads", "Page 3 of 3"},
};

TEST_F(Onboarding, eachPageShowsItsContentForwardAndBack)
{
    auto expectPage = [&](int index) {
        const PageCase& c = pageCases[index];
        SCOPED_TRACE(c.title);
        EXPECT_EQ(view.page(), index);
        EXPECT_EQ(label("onboardingTitle"), QString::fromUtf8(c.title));
        EXPECT_EQ(label("onboardingBody"), QString::fromUtf8(c.body));
        EXPECT_EQ(sprite()->state(), c.mood);
        EXPECT_EQ(back()->isVisible(), c.backShown);
        EXPECT_EQ(main()->text(), QLatin1String(c.mainLabel));
        EXPECT_EQ(indicator()->accessibleName(), QLatin1String(c.indicator));
        EXPECT_EQ(indicator()->current(), index);
    };
    // With three rows, last is 2.
    constexpr int last = static_cast<int>(std::size(pageCases)) - 1;
    // This guards the loops below, which would otherwise pass while skipping pages the table does
    // not list.
    ASSERT_EQ(OnboardingView::pages().size(), std::size(pageCases));
    expectPage(0);
    for (int page = 1; page <= last; ++page) {
        QTest::mouseClick(main(), Qt::LeftButton);
        expectPage(page);
    }
    // Goes back from last - 1 to 0, so with three pages it checks page 1 and then page 0.
    for (int page = last - 1; page >= 0; --page) {
        QTest::mouseClick(back(), Qt::LeftButton);
        expectPage(page);
    }
    // Moving forward and back through every page never counts as finishing.
    EXPECT_EQ(completions, 0);
}

TEST_F(Onboarding, theLastPagesButtonCompletesOncePerPressAndStaysPut)
{
    // Two clicks move from page 0 to page 2, the last one, without completing.
    QTest::mouseClick(main(), Qt::LeftButton);
    QTest::mouseClick(main(), Qt::LeftButton);
    EXPECT_EQ(completions, 0);
    ASSERT_EQ(view.page(), 2);

    // On the last page the same button calls the callback once and leaves the page and its label
    // unchanged.
    QTest::mouseClick(main(), Qt::LeftButton);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(view.page(), 2);
    EXPECT_EQ(main()->text(), u"Start Holding Threads"_s);
}

TEST_F(Onboarding, pagesCarryTheirIcons)
{
    QStringList icons;
    for (const auto& page : OnboardingView::pages())
        icons.append(page.icon);
    EXPECT_EQ(icons, (QStringList{u"text.bubble.fill"_s, u"lock.shield.fill"_s, u"backpack.fill"_s}));
}

TEST(PageIndicatorGeometry, dotsOfEightPointsSevenApart)
{
    PageIndicator indicator(3);
    // Three dots 8 wide with two gaps of 7 give 24 + 14 = 38 by 8.
    EXPECT_EQ(indicator.sizeHint(), QSize(3 * 8 + 2 * 7, 8));
    // Out-of-range pages are held to the ends.
    indicator.setCurrent(5);
    EXPECT_EQ(indicator.accessibleName(), u"Page 3 of 3"_s);
    // A page of -1 is clamped to the first page.
    indicator.setCurrent(-1);
    EXPECT_EQ(indicator.accessibleName(), u"Page 1 of 3"_s);
}

} // namespace
} // namespace pw
