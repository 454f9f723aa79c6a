#pragma once

#include "model/BackupContent.h"
#include "model/Result.h"

#include <QByteArray>

namespace pw {

// The JSON text of backup content: "version", "createdAt", "threads" (each in the record
// files' form) and "screenshots", an array alternating UUID text and Base64 bytes.
// `headroom` bytes come before the text and `tailroom` spare capacity after it, so that the
// text can be sealed where it lies.
[[nodiscard]] QByteArray encodeBackupPayload(const BackupContent& content, qsizetype headroom = 0,
                                             qsizetype tailroom = 0);

// Reads backup content; failures are JSON decoding errors. A payload whose version is not 1 is
// not read past its version, since the rest is in that version's form. The text is taken by
// value and let go once parsed.
[[nodiscard]] Result<BackupContent> decodeBackupPayload(QByteArray text);

} // namespace pw
