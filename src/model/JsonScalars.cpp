/*
 * Encodes the scalar JSON forms the stored files use, and decodes them strictly. Each decoder
 * checks the JSON type first through wrongValue, then the content. It reports any failure against
 * the path it was given, so JsonReader can pass it straight to required, optional and list. The
 * UUID and Base64 text checks are split out as uuidFromText and bytesFromBase64 so object keys can
 * reuse them.
 */
#include "JsonScalars.h"

#include "JsonError.h"
#include "Thread.h"

#include <cmath>
#include <limits>

namespace pw::json {

namespace {

// Null counts as a missing value; anything else of the wrong kind is a type mismatch.
Error wrongValue(const QJsonValue& value, const QString& path, const QString& expected)
{
    if (value.isNull() || value.isUndefined())
        return JsonError::valueNotFound(path, expected);
    return JsonError::typeMismatch(path, expected);
}

bool isHexDigit(QChar c)
{
    // Accepts ASCII digits and both letter cases, so lower-case UUID text decodes as well as the
    // upper-case form uuidText writes.
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QJsonValue encodeInstant(Instant instant)
{
    return instant.referenceSeconds();
}

QJsonValue encodeUuid(const QUuid& id)
{
    return uuidText(id);
}

QJsonValue encodeBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QJsonValue encodeUrl(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QUuid> uuidFromText(QStringView text)
{
    // Exactly the 8-4-4-4-12 form; QUuid alone would also take braces and reads junk as nil.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Positions 8, 13, 18 and 23 are the hyphens of the 8-4-4-4-12 layout. Every other
        // position must be a hex digit.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHexDigit(text[i]))
            return std::nullopt;
    }
    // The text has already passed the shape check, so QUuid only parses a well-formed string here.
    return QUuid::fromString(text);
}

std::optional<QByteArray> bytesFromBase64(QStringView text)
{
    // Qt's strict mode still takes unpadded input; the stored form is always padded.
    if (text.size() % 4 != 0)
        return std::nullopt;
    QByteArray ascii;
    ascii.reserve(text.size());
    for (QChar c : text) {
        // Any character beyond ASCII is rejected rather than narrowed to a byte.
        if (c.unicode() > 0x7f)
            return std::nullopt;
        ascii.append(static_cast<char>(c.unicode()));
    }
    // With AbortOnBase64DecodingErrors, a character outside the Base64 alphabet makes decoding
    // fail instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return std::move(decoded.decoded);
}

Result<QString> decodeString(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        return wrongValue(value, path, QStringLiteral("a string"));
    return value.toString();
}

Result<Instant> decodeInstant(const QJsonValue& value, const QString& path)
{
    if (!value.isDouble())
        return wrongValue(value, path, QStringLiteral("a number of seconds"));
    // The double is kept exactly, with no rounding, so encodeInstant writes back the same number.
    return Instant::fromReferenceSeconds(value.toDouble());
}

Result<QUuid> decodeUuid(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        return wrongValue(value, path, QStringLiteral("a UUID string"));
    const QString text = value.toString();
    if (auto id = uuidFromText(text))
        return *id;
    return JsonError::invalidValue(path, QStringLiteral("\"%1\" is not a UUID").arg(text));
}

Result<QByteArray> decodeBytes(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        return wrongValue(value, path, QStringLiteral("a Base64 string"));
    if (auto bytes = bytesFromBase64(value.toString()))
        return std::move(*bytes);
    return JsonError::invalidValue(path, QStringLiteral("not valid padded Base64"));
}

Result<QUrl> decodeUrl(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        return wrongValue(value, path, QStringLiteral("a URL string"));
    const QString text = value.toString();
    QUrl url(text, QUrl::StrictMode);
    // StrictMode refuses text that tolerant parsing would repair. Empty text is also refused here.
    if (text.isEmpty() || !url.isValid())
        return JsonError::invalidValue(path, QStringLiteral("\"%1\" is not a valid URL").arg(text));
    return url;
}

Result<std::int32_t> decodeInt32(const QJsonValue& value, const QString& path)
{
    const QString expected = QStringLiteral("a whole number within signed 32 bits");
    if (!value.isDouble())
        return wrongValue(value, path, expected);
    const double d = value.toDouble();
    // 2.5 fails the trunc test, and 3e9 fails the range test. The message prints the double with
    // 17 significant digits so the exact stored value shows.
    if (d != std::trunc(d) || d < std::numeric_limits<std::int32_t>::min()
        || d > std::numeric_limits<std::int32_t>::max())
        return JsonError::invalidValue(path, QStringLiteral("%1 does not fit a signed 32-bit integer").arg(d, 0, 'g', 17));
    return static_cast<std::int32_t>(d);
}

Result<std::int64_t> decodeInt64(const QJsonValue& value, const QString& path)
{
    const QString expected = QStringLiteral("a whole number");
    if (!value.isDouble())
        return wrongValue(value, path, expected);
    // toInteger gives its fallback for fractions and values beyond 64 bits; two different
    // fallbacks tell that case apart from a stored value equal to one of them.
    const qint64 a = value.toInteger(0);
    // For 2.5, a is 0 and b is 1, so the value is rejected. A stored 0 gives 0 both times and
    // passes.
    const qint64 b = value.toInteger(1);
    if (a != b)
        return JsonError::invalidValue(path, QStringLiteral("%1 does not fit a signed 64-bit integer").arg(value.toDouble(), 0, 'g', 17));
    return static_cast<std::int64_t>(a);
}

Result<bool> decodeBool(const QJsonValue& value, const QString& path)
{
    if (!value.isBool())
        return wrongValue(value, path, QStringLiteral("true or false"));
    return value.toBool();
}

} // namespace pw::json
