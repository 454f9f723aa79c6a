/*
 * Derives each text style's font from the application font, scaled against a 13-point body and
 * raised to a requested floor.
 */
#include "TextStyles.h"

#include <QApplication>

#include <algorithm>

namespace pw {

namespace {

qreal scaleOf(TextStyle style)
{
    switch (style) {
    // These are ratios to a 13-point body: at a 10-point body, title comes out at 10 × 20/13 ≈
    // 15.4 points.
    case TextStyle::largeTitle: return 26.0 / 13.0;
    case TextStyle::title: return 20.0 / 13.0;
    case TextStyle::title2: return 17.0 / 13.0;
    case TextStyle::title3: return 15.0 / 13.0;
    case TextStyle::headline: return 1.0;
    case TextStyle::body: return 1.0;
    case TextStyle::callout: return 12.0 / 13.0;
    case TextStyle::subheadline: return 11.0 / 13.0;
    case TextStyle::caption: return 10.0 / 13.0;
    }
    return 1.0;
}

// What a font given in pixels stands for.
constexpr qreal fallbackBodyPointSize = 10.0;

} // namespace

QFont textFont(TextStyle style, QFont::Weight weight, qreal minimumPointSize)
{
    QFont font = QApplication::font();
    // A font set in pixels reports no positive point size, so the fallback body size is used.
    const qreal body = font.pointSizeF() > 0 ? font.pointSizeF() : fallbackBodyPointSize;
    font.setPointSizeF(std::max(minimumPointSize, body * scaleOf(style)));
    font.setWeight(style == TextStyle::headline && weight == QFont::Normal ? QFont::Bold : weight);
    return font;
}

} // namespace pw
