#pragma once

#include <QFont>

namespace pw {

// The text styles of the panel, sized relative to the desktop's body font so they follow
// the user's font settings.
enum class TextStyle { title3, body, callout, subheadline, caption };

QFont textStyleFont(TextStyle style, QFont::Weight weight = QFont::Normal);

} // namespace pw
