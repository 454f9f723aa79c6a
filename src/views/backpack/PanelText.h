#pragma once

#include "views/common/TextStyles.h"
#include "views/theme/PocketwispTheme.h"

#include <QFont>
#include <QString>

#include <optional>

namespace pw {

class ThemedLabel;

// The panel is read at a glance: its text styles keep the readable floor.
[[nodiscard]] QFont panelFont(TextStyle style, QFont::Weight weight = QFont::Normal);

// A text of the panel, named for tests and assistive technology, laid out in lines and cut
// after maxLines (0: as many as it needs). No ink: the panel's text colour.
[[nodiscard]] ThemedLabel* panelText(const QString& objectName, const QString& text, const QFont& font,
                                     std::optional<ThemeColor> ink, int maxLines = 0);

} // namespace pw
