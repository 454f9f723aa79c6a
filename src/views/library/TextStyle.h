#pragma once

#include <QFont>

namespace pw::library {

// The text styles the library uses, sized relative to the desktop's own font so that they
// follow the user's font settings.
enum class TextStyle { body, callout, caption, smallCaption, headline, title3 };

QFont textFont(TextStyle style, QFont::Weight weight = QFont::Normal);

} // namespace pw::library
