/*
 * Tests theme colours, the appearance and reduce-motion decisions, and the AppearanceSource
 * singleton. ThemeColor values are checked against fixed light and dark RGB values, both with an
 * explicit appearance and with the current one. resolveAppearance and resolveReduceMotion are pure
 * functions, tested through case tables. The source tests set overrides and palettes on the one
 * shared singleton and clear them afterwards, because every test in the process sees the same
 * instance.
 */
#include "views/theme/Appearance.h"
#include "views/theme/PocketwispTheme.h"

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pw {
namespace {

// Expected opaque RGB for one named theme colour in each appearance.
struct ColourCase {
    const char* name;
    ThemeColor colour;
    QRgb light;
    QRgb dark;
};

TEST(ThemeColors, ResolveToTheirLightAndDarkValues)
{
    const ColourCase cases[] = {
        {"primary", PocketwispTheme::primary, qRgb(79, 99, 182), qRgb(158, 172, 255)},
        {"accent", PocketwispTheme::accent, qRgb(200, 95, 45), qRgb(255, 154, 104)},
        {"warmSurface", PocketwispTheme::warmSurface, qRgb(251, 248, 242), qRgb(36, 35, 33)},
        {"secondaryInk", PocketwispTheme::secondaryInk, qRgb(98, 95, 88), qRgb(200, 194, 183)},
        {"border", PocketwispTheme::border, qRgb(216, 210, 198), qRgb(77, 73, 66)},
        {"danger", PocketwispTheme::danger, qRgb(168, 50, 50), qRgb(255, 141, 141)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor light = c.colour.resolved(Appearance::light);
        const QColor dark = c.colour.resolved(Appearance::dark);
        // qRgb sets alpha to 255, so comparing rgba() also checks opacity.
        EXPECT_EQ(light.rgba(), c.light);
        EXPECT_EQ(dark.rgba(), c.dark);
        EXPECT_EQ(light.alpha(), 255);
        EXPECT_EQ(dark.alpha(), 255);
    }
}

TEST(ThemeColors, ResolveAtDrawingTimeFromTheCurrentAppearance)
{
    auto& source = AppearanceSource::instance();
    source.setOverride(Appearance::dark);
    // Without an argument, resolved() uses the source's current appearance, here set by the
    // override.
    EXPECT_EQ(PocketwispTheme::warmSurface.resolved(), QColor(0x24, 0x23, 0x21));
    source.setOverride(Appearance::light);
    EXPECT_EQ(PocketwispTheme::warmSurface.resolved(), QColor(0xFB, 0xF8, 0xF2));
    source.setOverride(std::nullopt);
}

TEST(ResolveAppearance, DarkOnlyWhenAskedForOrWhenThePaletteIsDark)
{
    const QColor white(Qt::white);
    const QColor nearBlack(0x30, 0x30, 0x30);
    struct Case {
        // nullopt stands for "no portal"; 0 means no preference, 1 dark, 2 light; any other number
        // falls back to light.
        std::optional<uint> scheme;
        QColor window;
        Appearance expected;
    } const cases[] = {
        {1u, white, Appearance::dark},          // the desktop asks for dark
        {2u, nearBlack, Appearance::light},     // ... or for light, whatever the palette
        {0u, white, Appearance::light},         // no preference: the palette decides
        {0u, nearBlack, Appearance::dark},
        {std::nullopt, white, Appearance::light}, // no portal
        {std::nullopt, nearBlack, Appearance::dark},
        {7u, white, Appearance::light},         // a scheme this program does not know
        {std::nullopt, QColor(), Appearance::light},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << (c.scheme ? int(*c.scheme) : -1) << " window "
                                        << c.window.name().toStdString());
        // Example: {0u, nearBlack} gives dark because, with no preference, the dark window colour
        // decides; {1u, white} gives dark whatever the palette.
        EXPECT_EQ(resolveAppearance(c.scheme, c.window), c.expected);
    }
}

TEST(ResolveReduceMotion, EnvironmentWinsThenTheDesktopOffWhenUnknown)
{
    struct Case {
        QByteArray environment;
        std::optional<bool> animationsEnabled;
        bool expected;
    } const cases[] = {
        {"", std::nullopt, false},
        {"", true, false},
        {"", false, true},
        {"1", true, true},
        {"0", false, false},
        {"true", std::nullopt, true},
        {"maybe", false, true},
        {"maybe", std::nullopt, false},
    };
    // Per the table, "1" and "true" force reduce motion on and "0" forces it off; empty or
    // unrecognised text ("maybe") defers to the desktop, where animations off means reduce and
    // unknown means don't.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "env '" << c.environment.toStdString() << "' animations "
                                        << (c.animationsEnabled ? int(*c.animationsEnabled) : -1));
        EXPECT_EQ(resolveReduceMotion(c.environment, c.animationsEnabled), c.expected);
    }
}

TEST(AppearanceSource, SignalsOnlyWhenTheResolvedAppearanceChanges)
{
    auto& source = AppearanceSource::instance();
    // Sets light first so the spy starts from a known state; setting light again must then emit
    // nothing.
    source.setOverride(Appearance::light);
    QSignalSpy changes(&source, &AppearanceSource::appearanceChanged);
    source.setOverride(Appearance::light);
    EXPECT_EQ(changes.count(), 0);
    source.setOverride(Appearance::dark);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(source.current(), Appearance::dark);
    source.setOverride(std::nullopt);
}

// Starts from the application palette with a light window colour and no override; puts the
// palette back afterwards.
class AppearancePalettes : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears any override so the palette alone decides.
        source.setOverride(std::nullopt);
        QPalette light = original;
        light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
        QApplication::setPalette(light);
        // Fails instead of running on if a desktop colour scheme already forces dark.
        ASSERT_EQ(source.current(), Appearance::light) << "a colour scheme from a desktop portal is in the way";
    }
    void TearDown() override
    {
        // Resets palette following, the override and the palette, all the singleton state these
        // tests change.
        source.setPaletteFollowsAppearance(false);
        source.setOverride(std::nullopt);
        QApplication::setPalette(original);
    }

    AppearanceSource& source = AppearanceSource::instance();
    // Captured when the fixture is built, before SetUp replaces the application palette.
    const QPalette original = QApplication::palette();
};

TEST_F(AppearancePalettes, FollowsAPaletteSwitchWithoutAnOverride)
{
    QSignalSpy changes(&source, &AppearanceSource::appearanceChanged);
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x2A, 0x2A, 0x2A));
    // No override is set, so the palette change alone must switch the appearance and signal
    // exactly once.
    QApplication::setPalette(dark);
    EXPECT_EQ(source.current(), Appearance::dark);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(AppearancePalettes, PaletteFollowsADesktopSwitchToDarkAndBack)
{
    // From here on the source rewrites the application palette when the appearance changes.
    source.setPaletteFollowsAppearance(true);

    // Standard widgets would otherwise keep dark text on the dark surface.
    source.setOverride(Appearance::dark);
    // Dark window and light text, each judged against lightness 0.5.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightnessF(), 0.5);
    EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightnessF(), 0.5);
    EXPECT_EQ(source.current(), Appearance::dark);

    source.setOverride(Appearance::light);
    // Switching back restores exactly the window colour set in SetUp.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xEF, 0xEF, 0xEF));
}

TEST(AppearanceSource, ReduceMotionOverrideSignalsAndWins)
{
    auto& source = AppearanceSource::instance();
    // Starting from false makes the change to true a real change that signals once.
    source.setReduceMotionOverride(false);
    QSignalSpy changes(&source, &AppearanceSource::reduceMotionChanged);
    source.setReduceMotionOverride(true);
    EXPECT_TRUE(reduceMotion());
    EXPECT_EQ(changes.count(), 1);
    // Cleared so reduceMotion() in later tests is not forced.
    source.setReduceMotionOverride(std::nullopt);
}

} // namespace
} // namespace pw
