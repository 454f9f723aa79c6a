#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace pw {

// The lines a text takes at a width, wrapped at word boundaries (inside a word only when
// one does not fit) and at its own line breaks. With maxLines above 0 it is cut after that
// many lines, the last one then ending in "…" and shortened until the ellipsis fits.
[[nodiscard]] QStringList cutToLines(const QString& text, const QFont& font, int width, int maxLines);

// The width of the text's longest own line, unwrapped.
[[nodiscard]] int naturalTextWidth(const QString& text, const QFont& font);

} // namespace pw
