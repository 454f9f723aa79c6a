#pragma once

#include "backup/BackupEnvelope.h"
#include "backup/BackupKey.h"
#include "model/BackupContent.h"
#include "storage/SealedBox.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace pw::test {

// The smallest count a backup may carry: keeps each derivation to a few milliseconds.
constexpr std::int64_t fastIterations = 10'000;

inline Thread sampleThread(int n, std::optional<QUuid> screenshot = std::nullopt)
{
    Thread t;
    t.id = QUuid::createUuid();
    t.createdAt = Instant::fromReferenceSeconds(700'000'000.125 + n);
    t.updatedAt = t.createdAt.addingSeconds(60.5);
    t.status = n % 2 ? ThreadStatus::deleted : ThreadStatus::active;
    t.note = QStringLiteral("Note %1 with \"quotes\", a/solidus and ünïcode 🦊").arg(n);
    t.nextAction = QStringLiteral("Next %1").arg(n);
    t.context.applicationName = QStringLiteral("Text Editor");
    t.context.processIdentifier = 4242;
    t.attachments = {
        FileAttachment{QUuid::createUuid(), QStringLiteral("plan.txt"), QByteArray("\x00\xff\xfe bookmark", 12)},
        LinkAttachment{QUuid::createUuid(), std::nullopt, QUrl(QStringLiteral("https://example.org/a?b=c"))},
    };
    t.screenshotID = screenshot;
    t.reminder = ThreadReminder{t.createdAt.addingSeconds(1800), QStringLiteral("thread-%1").arg(n)};
    t.deletedAt = n % 2 ? std::optional(t.updatedAt) : std::nullopt;
    return t;
}

inline BackupContent sampleContent()
{
    BackupContent content;
    content.createdAt = Instant::fromReferenceSeconds(760'000'000.5);
    const QUuid shot = QUuid::createUuid();
    content.threads = {sampleThread(1, shot), sampleThread(2), sampleThread(3, shot)};
    // Bytes whose Base64 form holds both '+' and '/'.
    content.screenshots.insert(shot, QByteArray::fromHex("fbff") + QByteArray(1000, '\x7f'));
    content.screenshots.insert(QUuid::createUuid(), QByteArray());
    return content;
}

// A backup file built by hand around any payload text, so that tests can write what the
// service itself never would.
inline QByteArray handMadeBackup(const QByteArray& payload, const QString& password,
                                 std::int64_t iterations = fastIterations, std::int64_t version = 1)
{
    const QByteArray salt = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    auto key = deriveBackupKey(password, salt, iterations);
    EXPECT_TRUE(key.ok());
    auto box = sealedbox::seal(*key, payload);
    EXPECT_TRUE(box.ok());
    return encodeBackupEnvelope(BackupEnvelope{version, salt, iterations, *box});
}

// The plaintext of a backup file, opened with the key its own envelope calls for.
inline QJsonObject openedPayload(const QByteArray& file, const QString& password)
{
    auto envelope = decodeBackupEnvelope(file);
    EXPECT_TRUE(envelope.ok());
    if (!envelope)
        return {};
    auto key = deriveBackupKey(password, envelope->salt, envelope->iterations);
    auto text = sealedbox::open(*key, envelope->ciphertext);
    EXPECT_TRUE(text.ok());
    return text ? QJsonDocument::fromJson(*text).object() : QJsonObject();
}

} // namespace pw::test
