#include "views/theme/Appearance.h"
#include "views/theme/ContinuousCorners.h"
#include "views/theme/PocketwispCard.h"
#include "views/theme/ScreenshotPreviewView.h"
#include "views/theme/ScreenshotThumbnail.h"

#include "support/Await.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace pw {
namespace {

using namespace std::chrono_literals;

// A tall screenshot: blue bands at top and bottom, red in the middle half.
QImage tallScreenshot()
{
    QImage image(100, 400, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 100, 100, 200, Qt::red);
    return image;
}

TEST(ScreenshotThumbnail, TallImageFillsTheSpaceCroppedTopAndBottom)
{
    const QRectF shown = ScreenshotThumbnail::sourceRectFilling(QSizeF(100, 400), QSizeF(96, 64));
    // Full width; the height that keeps the thumbnail's 3:2 shape, centred.
    EXPECT_DOUBLE_EQ(shown.left(), 0.0);
    EXPECT_DOUBLE_EQ(shown.width(), 100.0);
    EXPECT_NEAR(shown.height(), 100.0 * 64 / 96, 1e-9);
    EXPECT_NEAR(shown.center().y(), 200.0, 1e-9);

    ScreenshotThumbnail thumbnail(tallScreenshot(), 8);
    thumbnail.resize(96, 64);
    const QImage drawn = thumbnail.grab().toImage();
    // Only the red middle shows, to the very top and bottom rows (inside the rounding).
    for (const QPoint p : {QPoint(48, 32), QPoint(48, 2), QPoint(48, 61), QPoint(3, 32), QPoint(92, 32)})
        EXPECT_EQ(QColor(drawn.pixel(p)), QColor(Qt::red)) << p.x() << "," << p.y();
    // The rounded corner leaves the outermost corner pixel unpainted by the image.
    EXPECT_NE(QColor(drawn.pixel(0, 0)), QColor(Qt::red));
}

TEST(ContinuousCorners, RoundsInsideTheRectangleAndEasesIntoTheSides)
{
    const QRectF rect(0, 0, 100, 60);
    const QPainterPath path = continuousRoundedRect(rect, 10);
    EXPECT_EQ(path.boundingRect(), rect);
    for (const QPointF corner : {QPointF(2, 2), QPointF(98, 2), QPointF(98, 58), QPointF(2, 58)})
        EXPECT_FALSE(path.contains(corner)) << corner.x() << "," << corner.y();
    for (const QPointF inside : {QPointF(4, 4), QPointF(96, 56), QPointF(50, 0.5), QPointF(0.5, 30)})
        EXPECT_TRUE(path.contains(inside)) << inside.x() << "," << inside.y();
    // Still straight a radius and a half from the corner, unlike a plain circular corner.
    EXPECT_TRUE(path.contains(QPointF(15.5, 0.2)));

    // Too small for the radius: the corners shrink, the shape stays inside.
    const QPainterPath small = continuousRoundedRect(QRectF(0, 0, 12, 12), 14);
    EXPECT_EQ(small.boundingRect(), QRectF(0, 0, 12, 12));
    EXPECT_TRUE(small.contains(QPointF(6, 6)));
    EXPECT_TRUE(continuousRoundedRect(QRectF(), 8).isEmpty());
}

TEST(ScreenshotThumbnail, EmptyImageOrSpaceShowsNothing)
{
    EXPECT_TRUE(ScreenshotThumbnail::sourceRectFilling(QSizeF(), QSizeF(96, 64)).isNull());
    EXPECT_TRUE(ScreenshotThumbnail::sourceRectFilling(QSizeF(100, 400), QSizeF(0, 64)).isNull());
}

TEST(ScreenshotPreview, TinyImageIsScaledUpToFitInsideThePadding)
{
    const QRectF target = ScreenshotPreviewView::targetRectFitting(QSizeF(10, 5), QSizeF(1000, 700));
    // 960 x 660 inside 20 points of padding; a 2:1 image fills the width.
    EXPECT_DOUBLE_EQ(target.width(), 960.0);
    EXPECT_DOUBLE_EQ(target.height(), 480.0);
    EXPECT_DOUBLE_EQ(target.left(), 20.0);
    EXPECT_DOUBLE_EQ(target.top(), 110.0);

    const QRectF tall = ScreenshotPreviewView::targetRectFitting(QSizeF(3, 30), QSizeF(480, 320));
    EXPECT_DOUBLE_EQ(tall.height(), 280.0);
    EXPECT_DOUBLE_EQ(tall.center().x(), 240.0);
}

TEST(ScreenshotPreview, CarriesItsAccessibleName)
{
    ScreenshotPreviewView preview(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_EQ(preview.accessibleName(), QStringLiteral("Captured screenshot"));
}

// Counts paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(PocketwispCard, RepaintsItsSurfaceWhenTheAppearanceSwitches)
{
    auto& source = AppearanceSource::instance();
    source.setOverride(Appearance::light);
    PocketwispCard card(new QLabel);
    card.resize(200, 120);
    card.show();
    PaintCounter counter;
    card.installEventFilter(&counter);
    ASSERT_TRUE(test::waitUntil([&] { return card.isVisible(); }));
    const QPoint inside(100, 8); // above the content, inside the 16-point padding
    EXPECT_EQ(QColor(card.grab().toImage().pixel(inside)), QColor(0xFB, 0xF8, 0xF2));

    const int paintsBefore = counter.paints;
    source.setOverride(Appearance::dark);
    // Repainted on its own, without being reopened.
    EXPECT_TRUE(test::waitUntil([&] { return counter.paints > paintsBefore; }, 5s));
    EXPECT_EQ(QColor(card.grab().toImage().pixel(inside)), QColor(0x24, 0x23, 0x21));
    // The outline is the dark border colour.
    EXPECT_EQ(QColor(card.grab().toImage().pixel(100, 0)), QColor(0x4D, 0x49, 0x42));
    source.setOverride(std::nullopt);
}

} // namespace
} // namespace pw
