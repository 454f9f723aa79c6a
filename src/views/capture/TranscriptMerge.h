#pragma once

#include <QString>

namespace pw {

// A field's text while dictating into it: the text it had when dictation began, trimmed,
// then one space and the trimmed transcript. Either part is left out when blank, so a
// blank base gives the transcript alone and a blank transcript the base alone.
QString combined(const QString& base, const QString& transcript);

} // namespace pw
