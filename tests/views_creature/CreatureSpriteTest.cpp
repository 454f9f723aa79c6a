/*
 * Checks CreatureSprite, which draws each mood from its own pixel-art image, looked up through a
 * replaceable path function. If a mood's image cannot be loaded, paintMood draws a padded fallback
 * for that mood alone and reports that no image was used. The sprite widget and the creature view
 * both draw this way, and the widget is marked invisible to assistive technology.
 */
#include "CreatureFixture.h"

#include "views/creature/CreatureSprite.h"

#include <QAccessible>
#include <QPainter>
#include <QSet>

namespace pw::test {
namespace {

// Draws a mood into a 68 x 68 image; the flag says whether the sprite image was used.
std::pair<QImage, bool> drawMood(CreatureState mood, const CreatureSprite::ImageLookup& lookup = {})
{
    // The image starts fully transparent, so any pixel left at alpha 0 was never painted.
    QImage image(68, 68, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const bool usedImage = CreatureSprite::paintMood(painter, QRectF(0, 0, 68, 68), mood, lookup);
    painter.end();
    return {image, usedImage};
}

// Compares whole ARGB values, so a blended edge pixel does not count as a match.
bool contains(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgba() == colour.rgba())
                return true;
        }
    }
    return false;
}

// A lookup that points only the full mood at a path that does not exist, and every other mood at
// its usual resource.
CreatureSprite::ImageLookup withoutFull()
{
    return [](CreatureState mood) {
        return mood == CreatureState::full ? QStringLiteral(":/sprites/no-such-sprite.png")
                                           : CreatureSprite::resourcePath(mood);
    };
}

TEST(CreatureSprites, EveryMoodHasItsOwnPicture)
{
    QSet<QByteArray> seen;
    for (const CreatureState mood : allCreatureStates()) {
        SCOPED_TRACE(toText(mood).toStdString());
        EXPECT_EQ(CreatureSprite::resourcePath(mood), QStringLiteral(":/sprites/pocketwisp-%1.png").arg(toText(mood)));
        const QImage image = CreatureSprite::moodImage(mood);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        // Clear around the creature, so the translucent panel shows the desktop.
        EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);
        // Raw pixel bytes act as a fingerprint. Two moods with identical bytes would be the same
        // picture.
        const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        EXPECT_FALSE(seen.contains(pixels)) << "two moods share a picture";
        seen.insert(pixels);
    }
}

TEST(CreatureSprites, PixelArtStaysSharpWhenScaled)
{
    const QImage source = CreatureSprite::moodImage(CreatureState::idle);
    // If 68 divides evenly by the sprite width, each source pixel covers a whole square of screen
    // pixels.
    ASSERT_EQ(68 % source.width(), 0) << "the panel size is a whole multiple of the sprite";
    const auto [drawn, usedImage] = drawMood(CreatureState::idle);
    ASSERT_TRUE(usedImage);
    // Every drawn colour is one of the sprite's own: no blending between neighbours.
    QSet<QRgb> palette;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            palette.insert(source.pixel(x, y));
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            ASSERT_TRUE(palette.contains(drawn.pixel(x, y))) << x << "," << y;
}

TEST(CreatureSprites, MissingImageFallsBackToTheBackpackInPrimaryForThatMoodOnly)
{
    AppearanceSource::instance().setOverride(Appearance::light);
    const auto [full, fullUsedImage] = drawMood(CreatureState::full, withoutFull());
    EXPECT_FALSE(fullUsedImage);
    EXPECT_TRUE(contains(full, QColor(0x4F, 0x63, 0xB6)));
    // Inside 12 points of padding.
    for (int i = 0; i < 68; ++i) {
        EXPECT_EQ(full.pixelColor(i, 11).alpha(), 0);
        EXPECT_EQ(full.pixelColor(11, i).alpha(), 0);
        EXPECT_EQ(full.pixelColor(i, 56).alpha(), 0);
    }
    // Only full loses its image. Every other mood still loads its sprite through the same lookup.
    for (const CreatureState mood : allCreatureStates()) {
        if (mood != CreatureState::full) {
            EXPECT_TRUE(drawMood(mood, withoutFull()).second) << toText(mood).toStdString();
        }
    }
    // Drawn again, it falls back again.
    EXPECT_FALSE(drawMood(CreatureState::full, withoutFull()).second);
    AppearanceSource::instance().setOverride(std::nullopt);
}

using CreatureSpriteViewTest = CreatureFixture;

TEST_F(CreatureSpriteViewTest, ViewShowsTheFallbackForAMissingMoodImage)
{
    makeView();
    // The lookup is set before the mood changes, so the first draw of full already goes through
    // it.
    view->setImageLookup(withoutFull());
    state->setCreatureState(CreatureState::full);
    const QImage fallback = button()->grab().toImage();
    EXPECT_TRUE(contains(fallback, QColor(0x4F, 0x63, 0xB6)));
    state->setCreatureState(CreatureState::backpack);
    const QImage sprite = button()->grab().toImage();
    EXPECT_FALSE(contains(sprite, QColor(0x4F, 0x63, 0xB6)));
    // The backpack sprite lacks the fallback colour, which shows that the fallback applied to full
    // alone.
    EXPECT_NE(fallback, sprite);
}

TEST(CreatureSpriteWidget, IsHiddenFromAccessibilityAndRedrawsOnStateChange)
{
    CreatureSprite sprite(CreatureState::sleeping);
    sprite.resize(68, 68);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&sprite);
    ASSERT_NE(accessible, nullptr);
    // The sprite is decoration, so it reports itself as invisible. The button around it carries
    // the accessible name.
    EXPECT_TRUE(accessible->state().invisible);
    const QImage sleeping = sprite.grab().toImage();
    sprite.setState(CreatureState::listening);
    EXPECT_EQ(sprite.state(), CreatureState::listening);
    EXPECT_NE(sprite.grab().toImage(), sleeping);
}

} // namespace
} // namespace pw::test
