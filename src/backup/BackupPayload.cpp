#include "BackupPayload.h"

#include "Base64Text.h"
#include "ParallelWork.h"
#include "model/JsonError.h"
#include "model/JsonReader.h"
#include "model/JsonScalars.h"
#include "model/ThreadJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <vector>

namespace pw {

namespace {

const QString screenshotsKey = QStringLiteral("screenshots");

Result<QMap<QUuid, QByteArray>> decodeScreenshots(const QJsonArray& entries)
{
    if (entries.size() % 2 != 0)
        return JsonError::invalidValue(screenshotsKey, QStringLiteral("an identifier without its bytes"));
    const auto pathOf = [](qsizetype i) { return QStringLiteral("%1[%2]").arg(screenshotsKey).arg(i); };
    const qsizetype count = entries.size() / 2;
    QList<QUuid> ids;
    for (qsizetype i = 0; i < count; ++i) {
        auto id = json::decodeUuid(entries.at(2 * i), pathOf(2 * i));
        if (!id)
            return id.error();
        ids.append(*id);
    }
    // Megabytes each: read side by side on the cores, with OpenSSL's Base64 reader, several times
    // faster than Qt's. The array is only read, each job its own entry.
    std::vector<std::optional<QByteArray>> images(static_cast<std::size_t>(count));
    parallel::forEach(count, 2, [&](qsizetype i) {
        const QJsonValue value = entries.at(2 * i + 1);
        if (value.isString())
            images[std::size_t(i)] = base64::decode(value.toString().toLatin1());
    });
    QMap<QUuid, QByteArray> screenshots;
    for (qsizetype i = 0; i < count; ++i) {
        auto& image = images[std::size_t(i)];
        if (!image) {
            auto refused = json::decodeBytes(entries.at(2 * i + 1), pathOf(2 * i + 1));   // names the fault
            if (!refused)
                return refused.error();
            image = std::move(*refused);
        }
        screenshots.insert(ids[i], std::move(*image));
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
    // twice over in UTF-16. UUID and Base64 texts need no escaping, so they go in directly,
    // each into its own place in the output, coded side by side on the cores.
    const QByteArray opening = ",\"" + screenshotsKey.toLatin1() + "\":[";
    qsizetype size = headroom + headText.size() + opening.size() + 2 + tailroom;
    for (const QByteArray& image : content.screenshots)
        size += 36 + 6 + base64::encodedLength(image.size());
    QList<QByteArrayView> images;
    QList<qsizetype> textAt;
    QByteArray out;
    out.reserve(size);
    out.append(headroom, '\0');
    out.append(headText);
    out.append(opening);
    for (auto it = content.screenshots.cbegin(); it != content.screenshots.cend(); ++it) {
        if (it != content.screenshots.cbegin())
            out.append(',');
        out.append('"').append(uuidText(it.key()).toLatin1()).append("\",\"");
        images.append(*it);
        textAt.append(out.size());
        out.resize(out.size() + base64::encodedLength(it->size()));   // room for the text
        out.append('"');
    }
    out.append("]}");
    char* base = out.data();
    parallel::forEach(images.size(), 2, [&](qsizetype i) {
        base64::encodeInto(base + textAt[i], images[i]);
        base[textAt[i] + base64::encodedLength(images[i].size())] = '"';   // over the coder's zero
    });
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
