#pragma once

#include "JsonScalars.h"
#include "Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace pw {

namespace detail {
template <typename R>
struct ResultValue;
template <typename T>
struct ResultValue<Result<T>> {
    using type = T;
};
template <typename Decode>
using DecodedType = typename ResultValue<std::invoke_result_t<Decode, const QJsonValue&, const QString&>>::type;
} // namespace detail

// Reads the members of one JSON object and keeps the first failure. Reads after a failure
// are skipped and give empty values, so a decoder reads every member in turn and checks
// ok() once at the end. Missing and null optional members both read as absent; unknown
// members are never looked at.
//
// A decode function has the form Result<T>(const QJsonValue& value, const QString& path).
class JsonReader {
public:
    // `path` names this object in error messages (empty for the top-level value).
    JsonReader(const QJsonValue& value, QString path);

    [[nodiscard]] bool ok() const { return !m_failure.has_value(); }
    [[nodiscard]] const Error& failure() const { return *m_failure; }
    void fail(Error error);

    [[nodiscard]] const QJsonObject& object() const { return m_object; }
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] QString memberPath(const QString& key) const;

    template <typename Decode>
    std::optional<detail::DecodedType<Decode>> required(const QString& key, Decode decode)
    {
        if (!ok())
            return std::nullopt;
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined()) {
            fail(missing(key));
            return std::nullopt;
        }
        return take(decode(value, memberPath(key)));
    }

    template <typename Decode>
    std::optional<detail::DecodedType<Decode>> optional(const QString& key, Decode decode)
    {
        if (!ok())
            return std::nullopt;
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return take(decode(value, memberPath(key)));
    }

    // A required array member whose every element decodes.
    template <typename Decode>
    QList<detail::DecodedType<Decode>> list(const QString& key, Decode decode)
    {
        QList<detail::DecodedType<Decode>> items;
        const auto array = required(key, &JsonReader::decodeArray);
        if (!array)
            return items;
        const QString base = memberPath(key);
        for (qsizetype i = 0; i < array->size() && ok(); ++i) {
            if (auto item = take(decode(array->at(i), QStringLiteral("%1[%2]").arg(base).arg(i))))
                items.append(std::move(*item));
        }
        return items;
    }

    QString string(const QString& key) { return required(key, json::decodeString).value_or(QString()); }
    std::optional<QString> optionalString(const QString& key) { return optional(key, json::decodeString); }
    Instant instant(const QString& key) { return required(key, json::decodeInstant).value_or(Instant()); }
    std::optional<Instant> optionalInstant(const QString& key) { return optional(key, json::decodeInstant); }
    QUuid uuid(const QString& key) { return required(key, json::decodeUuid).value_or(QUuid()); }
    QByteArray bytes(const QString& key) { return required(key, json::decodeBytes).value_or(QByteArray()); }

    static Result<QJsonArray> decodeArray(const QJsonValue& value, const QString& path);

private:
    template <typename T>
    std::optional<T> take(Result<T> result)
    {
        if (!result.ok()) {
            fail(result.error());
            return std::nullopt;
        }
        return std::move(result).value();
    }

    Error missing(const QString& key) const;

    QJsonObject m_object;
    QString m_path;
    std::optional<Error> m_failure;
};

} // namespace pw
