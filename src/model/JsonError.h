#pragma once

#include "Result.h"

#include <QString>

namespace pw {

// Ways a JSON value can fail to decode. Each message names the member that failed, as a
// path from the top-level value ("attachments[1].file.bookmark").
enum class JsonErrorCode {
    dataCorrupted = 1,   // not JSON at all, or a value of the right type that is not acceptable
    keyNotFound,         // a required member is missing
    valueNotFound,       // a required member is null
    typeMismatch,        // a member of the wrong JSON type
};

namespace JsonError {

Error notJson(const QString& parserMessage, qsizetype offset);
Error keyNotFound(const QString& path);
Error valueNotFound(const QString& path, const QString& expected);
Error typeMismatch(const QString& path, const QString& expected);
Error invalidValue(const QString& path, const QString& reason);
// An attachment object must hold exactly one of "file" and "link".
Error invalidAttachmentKeys();

} // namespace JsonError

} // namespace pw
