#pragma once

#include "Appearance.h"

#include <QColor>

namespace pw {

// A colour with a light and a dark value, resolved each time it is drawn.
struct ThemeColor {
    QRgb light;
    QRgb dark;

    [[nodiscard]] QColor resolved(Appearance appearance) const
    {
        return QColor::fromRgb(appearance == Appearance::dark ? dark : light);
    }
    [[nodiscard]] QColor resolved() const { return resolved(AppearanceSource::instance().current()); }
};

// The program's six colours.
namespace PocketwispTheme {
inline constexpr ThemeColor primary{0x4F63B6, 0x9EACFF};
inline constexpr ThemeColor accent{0xC85F2D, 0xFF9A68};
inline constexpr ThemeColor warmSurface{0xFBF8F2, 0x242321};
inline constexpr ThemeColor secondaryInk{0x625F58, 0xC8C2B7};
inline constexpr ThemeColor border{0xD8D2C6, 0x4D4942};
inline constexpr ThemeColor danger{0xA83232, 0xFF8D8D};
} // namespace PocketwispTheme

} // namespace pw
