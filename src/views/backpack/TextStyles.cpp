#include "TextStyles.h"

#include <QApplication>

#include <algorithm>

namespace pw {

namespace {

// The styles' sizes relative to a 13-point body text.
qreal scaleOf(TextStyle style)
{
    switch (style) {
    case TextStyle::title3: return 20.0 / 13.0;
    case TextStyle::body: return 1.0;
    case TextStyle::callout: return 12.0 / 13.0;
    case TextStyle::subheadline: return 11.0 / 13.0;
    case TextStyle::caption: return 10.0 / 13.0;
    }
    return 1.0;
}

// Small styles on a small desktop font would become unreadable.
constexpr qreal smallestPointSize = 8.0;

} // namespace

QFont textStyleFont(TextStyle style, QFont::Weight weight)
{
    QFont font = QApplication::font();
    const qreal body = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(std::max(smallestPointSize, body * scaleOf(style)));
    font.setWeight(weight);
    return font;
}

} // namespace pw
