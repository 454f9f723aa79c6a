/*
 * Provides shared helpers for storage tests: a thread builder, raw file reads and writes, a
 * permission reader, and a fixture holding a FileThreadRepository in a fresh temporary folder.
 * SetUp builds the repository before the test body runs. The fixture's helpers then drive its
 * coroutines synchronously through await and name the on-disk paths under Threads and Screenshots.
 * One key provider serves both the repository and sealedRecord, so a record a test seals by hand
 * uses the same key the repository reads with.
 */
#pragma once

#include "model/Thread.h"
#include "model/ThreadJson.h"
#include "storage/EncryptionService.h"
#include "storage/FileThreadRepository.h"
#include "support/Await.h"
#include "support/InMemoryKeyProvider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pw::test {

// createdAt is always one minute before updatedAt; updatedAt 1000 gives createdAt 940. Each call
// gets a fresh id unless one is given.
inline Thread makeThread(const QString& note, double updatedAt, QUuid id = QUuid::createUuid())
{
    Thread thread;
    thread.id = id;
    thread.createdAt = Instant::fromReferenceSeconds(updatedAt - 60);
    thread.updatedAt = Instant::fromReferenceSeconds(updatedAt);
    thread.note = note;
    return thread;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A failed ASSERT here returns from this helper only. The calling test keeps running unless it
    // checks HasFatalFailure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

inline int modeOf(const QString& path)
{
    struct stat st {};
    // Gives -1 when stat fails, for example on a missing path. Otherwise it keeps only the
    // permission and special bits, such as 0600 for owner read-write.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// A repository in a temporary folder, sealing with an in-memory key.
class RepositoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // root names a subfolder of the temporary directory that does not exist yet, so every test
        // starts from nothing.
        root = tmp.filePath(QStringLiteral("Data"));
        auto created = FileThreadRepository::create(root, EncryptionService(keys));
        ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
        // Reached only after create succeeded, because the ASSERT above returns early.
        repository = std::move(created).value();
    }

    QString recordPath(const QUuid& id) const { return root + "/Threads/" + uuidText(id) + ".thread"; }
    QString screenshotPath(const QUuid& id) const { return root + "/Screenshots/" + uuidText(id) + ".image"; }

    // The sealed record of `thread`, as the repository would write it.
    QByteArray sealedRecord(const Thread& thread) const
    {
        // value() is taken unchecked, so callers must leave the key provider able to supply a key.
        return EncryptionService(keys).encrypt(ThreadJson::toJson(thread)).value();
    }

    void save(const Thread& thread)
    {
        auto saved = await(repository->save(thread));
        ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    }

    QList<Thread> loadAll()
    {
        auto loaded = await(repository->loadAll());
        EXPECT_TRUE(loaded.ok()) << loaded.error().message.toStdString();
        // A failed load is recorded without stopping the test, and an empty list comes back so the
        // caller's own checks still run.
        return loaded.ok() ? loaded.value() : QList<Thread>();
    }

    QStringList recordFiles() const
    {
        // Hidden entries are listed too, sorted by name.
        return QDir(root + "/Threads").entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir tmp;
    QString root;
    // The provider is shared so the repository and sealedRecord seal with the same key.
    std::shared_ptr<InMemoryKeyProvider> keys = std::make_shared<InMemoryKeyProvider>();
    std::unique_ptr<FileThreadRepository> repository;
};

} // namespace pw::test
