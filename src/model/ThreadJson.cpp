/*
 * Converts threads and their parts to and from JSON objects. Encoding writes an optional member
 * only when it is present, and tags each attachment by wrapping its fields in a one-member object
 * keyed "file" or "link". Decoding runs each object through a JsonReader: every field is read in
 * turn, and a single ok() check at the end returns either the reader's failure or the assembled
 * value. Reads that follow a failure still run, but their results are thrown away. decodeThread
 * reaches the part decoders through the reader's required, optional and list helpers.
 */
#include "ThreadJson.h"

#include "JsonError.h"
#include "JsonReader.h"
#include "JsonScalars.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace pw::ThreadJson {

using namespace Qt::Literals::StringLiterals;

namespace {

// An absent value leaves the key out entirely instead of writing null.
void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<QString>& text)
{
    if (text)
        object.insert(key, *text);
}

} // namespace

QJsonObject encode(const CapturedContext& context)
{
    QJsonObject o;
    insertIfPresent(o, u"applicationName"_s, context.applicationName);
    insertIfPresent(o, u"bundleIdentifier"_s, context.bundleIdentifier);
    if (context.processIdentifier)
        o.insert(u"processIdentifier"_s, static_cast<qint64>(*context.processIdentifier));
    insertIfPresent(o, u"windowTitle"_s, context.windowTitle);
    return o;
}

QJsonObject encode(const ThreadAttachment& attachment)
{
    QJsonObject inner;
    if (const auto* file = attachment.file()) {
        inner.insert(u"id"_s, json::encodeUuid(file->id));
        inner.insert(u"displayName"_s, file->displayName);
        inner.insert(u"bookmark"_s, json::encodeBytes(file->bookmark));
        // Yields {"file": {...}}; decodeAttachment uses this outer key to choose the case.
        return QJsonObject{{u"file"_s, inner}};
    }
    // Not a file, so the variant holds a link and this pointer is non-null.
    const auto* link = attachment.link();
    inner.insert(u"id"_s, json::encodeUuid(link->id));
    insertIfPresent(inner, u"title"_s, link->title);
    inner.insert(u"url"_s, json::encodeUrl(link->url));
    return QJsonObject{{u"link"_s, inner}};
}

QJsonObject encode(const ThreadReminder& reminder)
{
    return QJsonObject{
        {u"scheduledAt"_s, json::encodeInstant(reminder.scheduledAt)},
        {u"notificationIdentifier"_s, reminder.notificationIdentifier},
    };
}

QJsonObject encode(const Thread& thread)
{
    QJsonObject o;
    o.insert(u"id"_s, json::encodeUuid(thread.id));
    o.insert(u"createdAt"_s, json::encodeInstant(thread.createdAt));
    o.insert(u"updatedAt"_s, json::encodeInstant(thread.updatedAt));
    o.insert(u"status"_s, toText(thread.status));
    o.insert(u"note"_s, thread.note);
    insertIfPresent(o, u"nextAction"_s, thread.nextAction);
    insertIfPresent(o, u"project"_s, thread.project);
    o.insert(u"context"_s, encode(thread.context));
    // Always written, even when empty, so the member is present in every encoded thread.
    QJsonArray attachments;
    for (const auto& a : thread.attachments)
        attachments.append(encode(a));
    o.insert(u"attachments"_s, attachments);
    if (thread.screenshotID)
        o.insert(u"screenshotID"_s, json::encodeUuid(*thread.screenshotID));
    if (thread.reminder)
        o.insert(u"reminder"_s, encode(*thread.reminder));
    if (thread.completedAt)
        o.insert(u"completedAt"_s, json::encodeInstant(*thread.completedAt));
    if (thread.deletedAt)
        o.insert(u"deletedAt"_s, json::encodeInstant(*thread.deletedAt));
    return o;
}

QByteArray toJson(const Thread& thread)
{
    // No indentation or line breaks, so a thread is one line of text.
    return QJsonDocument(encode(thread)).toJson(QJsonDocument::Compact);
}

Result<Thread> fromJson(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Malformed text reports Qt's message and the byte offset where parsing stopped.
    if (parseError.error != QJsonParseError::NoError)
        return JsonError::notJson(parseError.errorString(), parseError.offset);
    // Well-formed JSON that is an array or a scalar fails with an empty path, which names the top
    // level.
    if (!document.isObject())
        return JsonError::typeMismatch({}, u"an object"_s);
    return decodeThread(document.object());
}

Result<ThreadStatus> decodeStatus(const QJsonValue& value, const QString& path)
{
    auto text = json::decodeString(value, path);
    if (!text.ok())
        return text.error();
    // Any string that threadStatusFromText rejects becomes an invalidValue error quoting that
    // text.
    if (auto status = threadStatusFromText(*text))
        return *status;
    return JsonError::invalidValue(path, u"\"%1\" is not a thread status"_s.arg(*text));
}

Result<CapturedContext> decodeContext(const QJsonValue& value, const QString& path)
{
    JsonReader r(value, path);
    CapturedContext context;
    context.applicationName = r.optionalString(u"applicationName"_s);
    context.bundleIdentifier = r.optionalString(u"bundleIdentifier"_s);
    context.processIdentifier = r.optional(u"processIdentifier"_s, json::decodeInt32);
    context.windowTitle = r.optionalString(u"windowTitle"_s);
    // All four members are optional, so an empty object decodes to a context with every member
    // absent.
    if (!r.ok())
        return r.failure();
    return context;
}

namespace {

Result<ThreadAttachment> decodeFile(const QJsonValue& value, const QString& path)
{
    JsonReader r(value, path);
    FileAttachment file;
    file.id = r.uuid(u"id"_s);
    file.displayName = r.string(u"displayName"_s);
    file.bookmark = r.bytes(u"bookmark"_s);
    if (!r.ok())
        return r.failure();
    return ThreadAttachment(std::move(file));
}

Result<ThreadAttachment> decodeLink(const QJsonValue& value, const QString& path)
{
    JsonReader r(value, path);
    LinkAttachment link;
    link.id = r.uuid(u"id"_s);
    link.title = r.optionalString(u"title"_s);
    // value_or fills the field only when the url read failed; the ok() check below then discards
    // that placeholder.
    link.url = r.required(u"url"_s, json::decodeUrl).value_or(QUrl());
    if (!r.ok())
        return r.failure();
    return ThreadAttachment(std::move(link));
}

} // namespace

Result<ThreadAttachment> decodeAttachment(const QJsonValue& value, const QString& path)
{
    JsonReader r(value, path);
    // Stops before inspecting members when the reader has already failed on the value itself.
    if (!r.ok())
        return r.failure();
    // The case is named by the one member among "file" and "link"; other keys do not count.
    const bool hasFile = r.object().contains(u"file"_s);
    const bool hasLink = r.object().contains(u"link"_s);
    // Both keys present or neither fails; for example {} and {"file":{},"link":{}} both give
    // invalidAttachmentKeys.
    if (hasFile == hasLink)
        return JsonError::invalidAttachmentKeys();
    const QString key = hasFile ? u"file"_s : u"link"_s;
    // The inner decoder gets memberPath(key), so its errors name the member inside this
    // attachment's path.
    auto decoded = hasFile ? decodeFile(r.object().value(key), r.memberPath(key))
                           : decodeLink(r.object().value(key), r.memberPath(key));
    return decoded;
}

Result<ThreadReminder> decodeReminder(const QJsonValue& value, const QString& path)
{
    JsonReader r(value, path);
    ThreadReminder reminder;
    reminder.scheduledAt = r.instant(u"scheduledAt"_s);
    reminder.notificationIdentifier = r.string(u"notificationIdentifier"_s);
    if (!r.ok())
        return r.failure();
    return reminder;
}

Result<Thread> decodeThread(const QJsonValue& value, const QString& path)
{
    JsonReader r(value, path);
    Thread thread;
    thread.id = r.uuid(u"id"_s);
    thread.createdAt = r.instant(u"createdAt"_s);
    thread.updatedAt = r.instant(u"updatedAt"_s);
    // The active fallback is used only when the status read fails, and the failure check below
    // discards it.
    thread.status = r.required(u"status"_s, decodeStatus).value_or(ThreadStatus::active);
    thread.note = r.string(u"note"_s);
    thread.nextAction = r.optionalString(u"nextAction"_s);
    thread.project = r.optionalString(u"project"_s);
    thread.context = r.required(u"context"_s, decodeContext).value_or(CapturedContext{});
    // Every array element goes through decodeAttachment; one bad element fails the whole thread.
    thread.attachments = r.list(u"attachments"_s, decodeAttachment);
    thread.screenshotID = r.optional(u"screenshotID"_s, json::decodeUuid);
    thread.reminder = r.optional(u"reminder"_s, decodeReminder);
    thread.completedAt = r.optionalInstant(u"completedAt"_s);
    thread.deletedAt = r.optionalInstant(u"deletedAt"_s);
    if (!r.ok())
        return r.failure();
    return thread;
}

} // namespace pw::ThreadJson
