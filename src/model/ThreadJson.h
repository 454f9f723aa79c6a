#pragma once

#include "Result.h"
#include "Thread.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The JSON form of a thread: the plaintext of every record file and of every thread inside
// a backup. Absent optional members are left out; on reading, missing and null members are
// absent, unknown members are ignored, and any missing required member or wrong type fails
// the whole value with an ErrorDomain::Json error naming the member.
namespace pw::ThreadJson {

QJsonObject encode(const Thread& thread);
QJsonObject encode(const CapturedContext& context);
QJsonObject encode(const ThreadAttachment& attachment);
QJsonObject encode(const ThreadReminder& reminder);

// Compact JSON text of one thread.
QByteArray toJson(const Thread& thread);
Result<Thread> fromJson(const QByteArray& json);

// `path` names the value in error messages when it sits inside a larger document
// (for instance "threads[3]"); empty for a top-level value.
Result<Thread> decodeThread(const QJsonValue& value, const QString& path = {});
Result<CapturedContext> decodeContext(const QJsonValue& value, const QString& path = {});
Result<ThreadAttachment> decodeAttachment(const QJsonValue& value, const QString& path = {});
Result<ThreadReminder> decodeReminder(const QJsonValue& value, const QString& path = {});
Result<ThreadStatus> decodeStatus(const QJsonValue& value, const QString& path = {});

} // namespace pw::ThreadJson
