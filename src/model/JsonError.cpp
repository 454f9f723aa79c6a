/*
 * Builds the Json-domain errors the decoders report. subject names the failing member in each
 * message, so the user can locate it.
 */
#include "JsonError.h"

namespace pw::JsonError {

namespace {

QString subject(const QString& path)
{
    // An empty path means the top-level value. Otherwise the path is quoted, so
    // "attachments[1].file" gives: The member "attachments[1].file".
    return path.isEmpty() ? QStringLiteral("The top-level value")
                          : QStringLiteral("The member \"%1\"").arg(path);
}

Error make(JsonErrorCode code, QString message)
{
    return Error{ErrorDomain::Json, static_cast<int>(code), std::move(message)};
}

} // namespace

Error notJson(const QString& parserMessage, qsizetype offset)
{
    // Text that is not JSON and an unacceptable value of the right type share the dataCorrupted
    // code, so only the message tells them apart.
    return make(JsonErrorCode::dataCorrupted,
                QStringLiteral("The data is not valid JSON (%1 at offset %2).").arg(parserMessage).arg(offset));
}

Error keyNotFound(const QString& path)
{
    return make(JsonErrorCode::keyNotFound, QStringLiteral("%1 is missing.").arg(subject(path)));
}

Error valueNotFound(const QString& path, const QString& expected)
{
    return make(JsonErrorCode::valueNotFound,
                QStringLiteral("%1 is null; expected %2.").arg(subject(path), expected));
}

Error typeMismatch(const QString& path, const QString& expected)
{
    return make(JsonErrorCode::typeMismatch,
                QStringLiteral("%1 has the wrong type; expected %2.").arg(subject(path), expected));
}

Error invalidValue(const QString& path, const QString& reason)
{
    return make(JsonErrorCode::dataCorrupted, QStringLiteral("%1 is invalid: %2.").arg(subject(path), reason));
}

Error invalidAttachmentKeys()
{
    // Reported as typeMismatch with a fixed message that names no member path.
    return make(JsonErrorCode::typeMismatch, QStringLiteral("Invalid number of keys found, expected one."));
}

} // namespace pw::JsonError
