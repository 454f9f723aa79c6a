#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace pw::base64 {

// Number of characters of the padded standard Base64 form of `byteCount` bytes.
[[nodiscard]] constexpr qsizetype encodedLength(qsizetype byteCount) { return (byteCount + 2) / 3 * 4; }

// Appends the padded standard Base64 form of `bytes` straight into `out`: a backup's
// screenshots and sealed payload run to hundreds of megabytes, and neither a second copy nor
// a slow byte-by-byte coder is affordable there.
void append(QByteArray& out, QByteArrayView bytes);

// Writes the text at `out` on this thread, followed by a zero: room for
// encodedLength(bytes.size()) + 1 characters.
void encodeInto(char* out, QByteArrayView bytes);

// Standard alphabet with padding, no line breaks or white space; anything else is refused.
[[nodiscard]] std::optional<QByteArray> decode(QByteArrayView text);

} // namespace pw::base64
