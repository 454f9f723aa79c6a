#pragma once

#include <QFont>

namespace pw {

// The views' type scale, relative to the desktop's body font so that it follows the user's
// font settings. At a 13-point body: largeTitle 26, title 20, title2 17, title3 15,
// headline 13 bold, body 13, callout 12, subheadline 11, caption 10.
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, subheadline, caption };

// Small styles on a small desktop font become hard to read; text that must be read at a
// glance asks for this floor.
inline constexpr qreal readablePointSize = 8.0;

// A headline asked for in the normal weight comes out bold; any other weight is kept.
[[nodiscard]] QFont textFont(TextStyle style, QFont::Weight weight = QFont::Normal, qreal minimumPointSize = 0.0);

} // namespace pw
