/*
 * Builds the backpack panel's fonts at the readable point size, and its labels, each with a name,
 * a font, an optional ink and a line limit.
 */
#include "PanelText.h"

#include "views/common/ThemedLabel.h"

namespace pw {

QFont panelFont(TextStyle style, QFont::Weight weight)
{
    return textFont(style, weight, readablePointSize);
}

ThemedLabel* panelText(const QString& objectName, const QString& text, const QFont& font,
                       std::optional<ThemeColor> ink, int maxLines)
{
    auto* label = new ThemedLabel(text, ink);
    label->setObjectName(objectName);
    label->setFont(font);
    label->setMaxLines(maxLines);
    return label;
}

} // namespace pw
