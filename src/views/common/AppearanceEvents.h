#pragma once

#include <QEvent>

namespace pw {

// The events after which colours resolved from the theme or the palette may be stale
// (appearanceChanged covers the rest).
[[nodiscard]] inline bool isAppearanceChange(const QEvent* event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange;
}

} // namespace pw
