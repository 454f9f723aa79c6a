#include "BackupPayload.h"

#include "Base64Text.h"
#include "model/JsonError.h"
#include "model/JsonReader.h"
#include "model/JsonScalars.h"
#include "model/ThreadJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace pw {

namespace {

const QString screenshotsKey = QStringLiteral("screenshots");

Result<QByteArray> decodeImage(const QJsonValue& value, const QString& path)
{
    // Megabytes per screenshot: OpenSSL's Base64 reader is several times faster than Qt's.
    if (value.isString()) {
        if (auto bytes = base64::decode(value.toString().toLatin1()))
            return std::move(*bytes);
    }
    return json::decodeBytes(value, path);   // refuses it too, naming the fault
}

Result<QMap<QUuid, QByteArray>> decodeScreenshots(const QJsonArray& entries)
{
    if (entries.size() % 2 != 0)
        return JsonError::invalidValue(screenshotsKey, QStringLiteral("an identifier without its bytes"));
    QMap<QUuid, QByteArray> screenshots;
    for (qsizetype i = 0; i < entries.size(); i += 2) {
        const QString keyPath = QStringLiteral("%1[%2]").arg(screenshotsKey).arg(i);
        auto id = json::decodeUuid(entries.at(i), keyPath);
        if (!id)
            return id.error();
        auto bytes = decodeImage(entries.at(i + 1), QStringLiteral("%1[%2]").arg(screenshotsKey).arg(i + 1));
        if (!bytes)
            return bytes.error();
        screenshots.insert(*id, std::move(*bytes));
    }
    return screenshots;
}

} // namespace

QByteArray encodeBackupPayload(const BackupContent& content, qsizetype headroom, qsizetype tailroom)
{
    QJsonArray threads;
    for (const Thread& thread : content.threads)
        threads.append(ThreadJson::encode(thread));
    const QJsonObject head{
        {QStringLiteral("version"), qint64(content.version)},
        {QStringLiteral("createdAt"), json::encodeInstant(content.createdAt)},
        {QStringLiteral("threads"), threads},
    };
    QByteArray headText = QJsonDocument(head).toJson(QJsonDocument::Compact);
    headText.chop(1);   // the closing brace; the screenshots follow

    // Qt writes everything but the screenshots: as QJsonValues their Base64 texts would be held
    // twice over in UTF-16. UUID and Base64 texts need no escaping, so they go in directly.
    const QByteArray opening = ",\"" + screenshotsKey.toLatin1() + "\":[";
    qsizetype size = headroom + headText.size() + opening.size() + 2 + tailroom;
    for (auto it = content.screenshots.cbegin(); it != content.screenshots.cend(); ++it)
        size += 36 + 6 + base64::encodedLength(it->size());

    QByteArray out;
    out.reserve(size);
    out.append(headroom, '\0');
    out.append(headText);
    out.append(opening);
    for (auto it = content.screenshots.cbegin(); it != content.screenshots.cend(); ++it) {
        if (it != content.screenshots.cbegin())
            out.append(',');
        out.append('"').append(uuidText(it.key()).toLatin1()).append("\",\"");
        base64::append(out, *it);
        out.append('"');
    }
    out.append("]}");
    return out;
}

Result<BackupContent> decodeBackupPayload(QByteArray text)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return JsonError::notJson(parseError.errorString(), parseError.offset);
    text = QByteArray();

    JsonReader reader(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), QString());
    BackupContent content;
    const auto version = reader.required(QStringLiteral("version"), json::decodeInt64);
    if (!reader.ok())
        return reader.failure();
    content.version = *version;
    if (content.version != 1)
        return content;

    content.createdAt = reader.instant(QStringLiteral("createdAt"));
    content.threads = reader.list(QStringLiteral("threads"), ThreadJson::decodeThread);
    const auto entries = reader.required(screenshotsKey, &JsonReader::decodeArray);
    if (!reader.ok())
        return reader.failure();
    auto screenshots = decodeScreenshots(*entries);
    if (!screenshots)
        return screenshots.error();
    content.screenshots = std::move(*screenshots);
    return content;
}

} // namespace pw
