#pragma once

#include <QIcon>
#include <QString>

namespace pw {

// The one place where the symbol names the views use ("paperclip", "link", "camera",
// "lock.fill", ...) become the project's own icons, tinted for the current appearance.
QIcon symbolIcon(const QString& name);

} // namespace pw
