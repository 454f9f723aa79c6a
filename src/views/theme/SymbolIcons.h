#pragma once

#include "PocketwispTheme.h"

#include <QColor>
#include <QIcon>
#include <QString>

namespace pw {

// The one place where the symbol names the views use ("paperclip", "link", "camera",
// "lock.fill", ...) become the project's own icons (":/icons/<name>.svg"). The glyphs are
// single-colour; they are tinted each time they are drawn, so they follow the appearance.
// An unknown name gives a null icon.

// Tinted with the application palette's text colour (its disabled colour when disabled).
QIcon symbolIcon(const QString& name);
// Tinted with one fixed colour; drawn fainter when disabled.
QIcon symbolIcon(const QString& name, const QColor& tint);
// Tinted with a theme colour resolved for the appearance at drawing time.
QIcon symbolIcon(const QString& name, const ThemeColor& tint);

// The program's own picture (the creature, in colour, never tinted): windows, the tray and
// the desktop entry.
QIcon applicationIcon();

[[nodiscard]] bool hasSymbolIcon(const QString& name);
[[nodiscard]] QString symbolIconPath(const QString& name);

} // namespace pw
