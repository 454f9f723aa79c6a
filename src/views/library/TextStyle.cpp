/*
 * Builds the library's fonts by scaling the application font's point size per style, so a caption
 * on a 10 pt base comes out at 8.5 pt.
 */
#include "TextStyle.h"

#include <QApplication>

namespace pw::library {

QFont textFont(TextStyle style, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // pointSizeF is -1 for a font sized in pixels, so a 10 pt base is used instead.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    qreal scale = 1.0;
    switch (style) {
    case TextStyle::body:
        break;
    case TextStyle::callout:
        scale = 0.92;
        break;
    case TextStyle::caption:
        scale = 0.85;
        break;
    case TextStyle::smallCaption:
        scale = 0.8;
        break;
    case TextStyle::headline:
        // Headline keeps the base size; only the default Normal weight becomes Bold, and any
        // weight the caller passes is kept.
        if (weight == QFont::Normal)
            weight = QFont::Bold;
        break;
    case TextStyle::title3:
        scale = 1.15;
        break;
    }
    font.setPointSizeF(base * scale);
    font.setWeight(weight);
    return font;
}

} // namespace pw::library
