/*
 * Builds a palette for a fixed appearance from the application palette. It overrides the text,
 * field, button and window colours only when the palette's darkness disagrees with the appearance.
 */
#include "AppearancePalette.h"

#include "views/theme/PocketwispTheme.h"

#include <QApplication>

namespace pw {

QPalette appearancePalette(Appearance appearance)
{
    QPalette palette = QApplication::palette();
    // Light window text means the desktop palette is dark: text at lightness 0.9 counts as dark,
    // and at 0.1 as light.
    const bool paletteIsDark = palette.color(QPalette::WindowText).lightnessF() > 0.5;
    const bool dark = appearance == Appearance::dark;
    // When they already agree, the desktop palette is returned untouched.
    if (paletteIsDark == dark)
        return palette;
    const QColor ink = dark ? QColor(0xEDE9E2) : QColor(0x1C1B1A);
    const QColor field = dark ? QColor(0x2E2C29) : QColor(0xFFFFFF);
    const QColor button = dark ? QColor(0x3A3834) : QColor(0xF2EFEA);
    const QColor muted = dark ? QColor(0x8F8A81) : QColor(0x8A857C);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, ink);
        palette.setColor(QPalette::Inactive, role, ink);
        palette.setColor(QPalette::Disabled, role, muted);
    }
    palette.setColor(QPalette::Base, field);
    palette.setColor(QPalette::AlternateBase, field);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Window, PocketwispTheme::warmSurface.resolved(appearance));
    palette.setColor(QPalette::PlaceholderText, muted);
    return palette;
}

} // namespace pw
