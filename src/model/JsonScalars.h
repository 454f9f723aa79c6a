#pragma once

#include "Instant.h"
#include "Result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>

// The scalar forms every stored JSON text uses: instants as seconds since 2001, upper-case
// hyphenated UUIDs, padded standard Base64 for bytes, URLs as their absolute string.
// Each decoder takes the member's path for its error message; a null value is reported as
// missing, any other type as a mismatch.
namespace pw::json {

QJsonValue encodeInstant(Instant instant);
QJsonValue encodeUuid(const QUuid& id);
QJsonValue encodeBytes(const QByteArray& bytes);
QJsonValue encodeUrl(const QUrl& url);

Result<QString> decodeString(const QJsonValue& value, const QString& path);
Result<Instant> decodeInstant(const QJsonValue& value, const QString& path);
Result<QUuid> decodeUuid(const QJsonValue& value, const QString& path);
Result<QByteArray> decodeBytes(const QJsonValue& value, const QString& path);
Result<QUrl> decodeUrl(const QJsonValue& value, const QString& path);
Result<std::int32_t> decodeInt32(const QJsonValue& value, const QString& path);
Result<std::int64_t> decodeInt64(const QJsonValue& value, const QString& path);
Result<bool> decodeBool(const QJsonValue& value, const QString& path);

// Strict readers of the text forms, also for UUIDs and Base64 used as object keys.
std::optional<QUuid> uuidFromText(QStringView text);
std::optional<QByteArray> bytesFromBase64(QStringView text);

} // namespace pw::json
