#pragma once

#include "EncryptionService.h"
#include "model/ThreadRepository.h"

#include <QThreadPool>

#include <memory>
#include <optional>

namespace pw {

// Keeps one sealed file per thread (root/Threads/<ID>.thread) and one per screenshot
// (root/Screenshots/<ID>.image). Its work runs on a pool with one thread, so operations run
// one at a time and in order, off the caller's thread; callers resume on their own thread.
class FileThreadRepository final : public ThreadRepository {
public:
    // Uses `root`, or the per-user data folder of this build variant when none is given, and
    // creates the two folders. Fails when they cannot be created.
    static Result<std::unique_ptr<FileThreadRepository>> create(std::optional<QString> root,
                                                                EncryptionService encryption);
    // The default root: the per-user data folder plus this variant's folder name.
    static QString defaultRoot();

    ~FileThreadRepository() override;
    FileThreadRepository(const FileThreadRepository&) = delete;
    FileThreadRepository& operator=(const FileThreadRepository&) = delete;

    QCoro::Task<Result<QList<Thread>>> loadAll() override;
    QCoro::Task<VoidResult> save(Thread thread) override;
    QCoro::Task<VoidResult> deletePermanently(QUuid id) override;
    QCoro::Task<VoidResult> saveScreenshot(QByteArray data, QUuid id) override;
    QCoro::Task<VoidResult> saveAll(QList<Thread> threads, QMap<QUuid, QByteArray> screenshots) override;
    QCoro::Task<Result<std::optional<QByteArray>>> loadScreenshot(QUuid id) override;
    QCoro::Task<VoidResult> deleteScreenshot(QUuid id) override;
    QCoro::Task<VoidResult> eraseAll() override;
    [[nodiscard]] QString dataDirectory() const override { return m_root; }

private:
    FileThreadRepository(QString root, EncryptionService encryption);

    // These run on the pool.
    [[nodiscard]] VoidResult createFolders() const;
    void removeStaleTemporariesNow() const;
    [[nodiscard]] Result<QList<Thread>> loadAllNow() const;
    [[nodiscard]] VoidResult saveNow(const Thread& thread) const;
    [[nodiscard]] VoidResult saveScreenshotNow(const QByteArray& data, const QUuid& id) const;
    [[nodiscard]] VoidResult saveAllNow(const QList<Thread>& threads, const QMap<QUuid, QByteArray>& screenshots) const;
    [[nodiscard]] VoidResult deleteRecordNow(const QUuid& id) const;
    [[nodiscard]] VoidResult deleteScreenshotNow(const QUuid& id) const;
    [[nodiscard]] VoidResult sealAndWrite(const QString& path, const QByteArray& plaintext) const;
    [[nodiscard]] Result<std::optional<QByteArray>> loadScreenshotNow(const QUuid& id) const;
    [[nodiscard]] VoidResult eraseAllNow() const;

    [[nodiscard]] QString recordPath(const QUuid& id) const;
    [[nodiscard]] QString screenshotPath(const QUuid& id) const;

    const QString m_root;
    const QString m_records;
    const QString m_screenshots;
    const EncryptionService m_encryption;
    // Last, so it is destroyed first: its destructor waits for running work that uses the rest.
    QThreadPool m_pool;
};

} // namespace pw
