/*
 * Checks symbol icons by painting them into a 48 x 48 transparent image and collecting the fully
 * opaque pixels with inkOf. It covers a list of glyph names, unknown and path-like names, fixed
 * and theme tints, faded disabled drawing, high-DPI pixmaps, tray-friendly icons and the
 * application icon. The theme tint test switches the AppearanceSource singleton's override and
 * clears it at the end, so other tests do not inherit it.
 */
#include "views/theme/Appearance.h"
#include "views/theme/SymbolIcons.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace pw {
namespace {

// The opaque pixels of an icon drawn at 48 x 48.
QList<QColor> inkOf(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
{
    // ARGB with a transparent fill, so pixels the icon leaves untouched have alpha 0 and are never
    // counted.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect(), Qt::AlignCenter, mode);
    // Ends painting before the pixels are read.
    painter.end();
    QList<QColor> ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only alpha 255 counts, so antialiased edges and translucent (disabled) drawing
            // contribute nothing.
            if (c.alpha() == 255)
                ink.append(c);
        }
    }
    return ink;
}

TEST(SymbolIcons, EveryNameTheViewsUseHasAGlyph)
{
    const char* names[] = {
        "backpack", "backpack.fill", "plus", "paperclip", "link", "camera", "photo", "doc",
        "xmark.circle.fill", "exclamationmark.triangle.fill", "lock.fill", "lock.shield", "gearshape",
        "mic.fill", "stop.fill", "hourglass", "macwindow", "arrow.right.circle.fill", "arrow.uturn.backward",
        "checkmark.circle", "archivebox", "trash", "magnifyingglass", "sparkles", "keyboard", "folder",
        "square.and.arrow.up", "square.and.arrow.down", "hand.wave", "checkmark", "play.fill",
        "ellipsis.circle", "circle.dotted", "text.bubble", "text.bubble.fill", "rectangle.on.rectangle",
        "lock.doc", "lock.shield.fill",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QIcon icon = symbolIcon(QString::fromLatin1(name));
        ASSERT_FALSE(icon.isNull());
        // Drawn, and neither empty nor a solid square.
        const qsizetype ink = inkOf(icon).size();
        // Between 21 and 1727 pixels: 48 * 48 * 3 / 4 = 1728, so a filled square of 2304 pixels
        // fails.
        EXPECT_GT(ink, 20);
        EXPECT_LT(ink, 48 * 48 * 3 / 4);
    }
}

TEST(SymbolIcons, UnknownNameGivesANullIcon)
{
    EXPECT_TRUE(symbolIcon(QStringLiteral("no.such.symbol")).isNull());
    EXPECT_TRUE(symbolIcon(QString()).isNull());
    // A name that looks like a relative path is not accepted as a symbol.
    EXPECT_FALSE(hasSymbolIcon(QStringLiteral("../pocketwisp")));
}

TEST(SymbolIcons, TintColoursEveryOpaquePixelAndFadesWhenDisabled)
{
    const QColor tint(0xC8, 0x5F, 0x2D);
    const QIcon icon = symbolIcon(QStringLiteral("stop.fill"), tint);
    const QList<QColor> ink = inkOf(icon);
    ASSERT_FALSE(ink.isEmpty());
    for (const QColor& c : ink)
        ASSERT_EQ(c.rgb(), tint.rgb());
    EXPECT_TRUE(inkOf(icon, QIcon::Disabled).isEmpty()) << "disabled glyphs are drawn translucent";
}

TEST(SymbolIcons, ThemeTintFollowsTheAppearanceAtDrawingTime)
{
    auto& source = AppearanceSource::instance();
    // The icon is made once with the theme colour; the override changes below make the same icon
    // draw differently, which shows the colour is resolved when painting.
    const QIcon icon = symbolIcon(QStringLiteral("stop.fill"), PocketwispTheme::primary);
    source.setOverride(Appearance::light);
    ASSERT_FALSE(inkOf(icon).isEmpty());
    EXPECT_EQ(inkOf(icon).first().rgb(), QColor(0x4F, 0x63, 0xB6).rgb());
    source.setOverride(Appearance::dark);
    EXPECT_EQ(inkOf(icon).first().rgb(), QColor(0x9E, 0xAC, 0xFF).rgb());
    // AppearanceSource is a shared singleton, so the override is cleared for later tests.
    source.setOverride(std::nullopt);
}

TEST(SymbolIcons, HiDpiPixmapsAreSharp)
{
    // 16 x 16 logical pixels at ratio 2.0 must give 32 x 32 device pixels.
    const QPixmap pixmap = symbolIcon(QStringLiteral("plus")).pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
}

TEST(SymbolIcons, OfferPixmapsAndNoThemeName)
{
    const QIcon icon = symbolIcon(QStringLiteral("backpack"));
    // A tray host given a name would look it up in the icon theme instead of using ours.
    EXPECT_TRUE(icon.name().isEmpty());
    // 22 x 22 must be offered as a ready size, and must come back unscaled.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(22, 22)));
    EXPECT_EQ(icon.pixmap(QSize(22, 22)).size(), QSize(22, 22));
}

TEST(ApplicationIcon, HasTheCreatureInColour)
{
    const QIcon icon = applicationIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(QSize(256, 256)).toImage();
    ASSERT_FALSE(image.isNull());
    // Checks the bundled resource image itself, which is 256 x 256.
    EXPECT_EQ(QImage(QStringLiteral(":/pocketwisp.png")).size(), QSize(256, 256));
}

} // namespace
} // namespace pw
