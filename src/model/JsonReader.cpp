/*
 * Out-of-line parts of JsonReader: the constructor that insists on an object, first-failure
 * recording, member path building and the array decoder used by list.
 */
#include "JsonReader.h"

#include "JsonError.h"

namespace pw {

JsonReader::JsonReader(const QJsonValue& value, QString path)
    : m_path(std::move(path))
{
    // A non-object leaves m_object empty and records the failure, so every later read is skipped.
    if (value.isObject())
        m_object = value.toObject();
    else if (value.isNull() || value.isUndefined())
        fail(JsonError::valueNotFound(m_path, QStringLiteral("an object")));
    else
        fail(JsonError::typeMismatch(m_path, QStringLiteral("an object")));
}

void JsonReader::fail(Error error)
{
    // Only the first error is kept, so the reported message points at the earliest bad member.
    if (!m_failure)
        m_failure = std::move(error);
}

QString JsonReader::memberPath(const QString& key) const
{
    // For example, path "attachments[1]" and key "file" give "attachments[1].file".
    return m_path.isEmpty() ? key : m_path + u'.' + key;
}

Error JsonReader::missing(const QString& key) const
{
    return JsonError::keyNotFound(memberPath(key));
}

Result<QJsonArray> JsonReader::decodeArray(const QJsonValue& value, const QString& path)
{
    if (value.isArray())
        return value.toArray();
    if (value.isNull() || value.isUndefined())
        return JsonError::valueNotFound(path, QStringLiteral("an array"));
    return JsonError::typeMismatch(path, QStringLiteral("an array"));
}

} // namespace pw
