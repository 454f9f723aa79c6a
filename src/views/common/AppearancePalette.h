#pragma once

#include "views/theme/Appearance.h"

#include <QPalette>

namespace pw {

// The palette for a view that paints its own warm surface: the desktop's palette, unless the
// appearance was fixed to the other one (tests and the screenshot command); then plain
// colours that read on that appearance's surface. Such a view sets it on itself when the
// appearance or the desktop palette changes.
[[nodiscard]] QPalette appearancePalette(Appearance appearance);

} // namespace pw
