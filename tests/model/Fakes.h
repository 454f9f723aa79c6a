#pragma once

#include "model/BackupSealing.h"
#include "model/FolderRevealing.h"
#include "model/ReminderScheduling.h"
#include "model/ScreenshotCapturing.h"
#include "model/ThreadRepository.h"

#include <QMap>
#include <QThread>

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace pw::test {

enum class RepoOp { loadAll, save, deletePermanently, saveScreenshot, saveAll, loadScreenshot, deleteScreenshot, eraseAll };

Error storageError(const QString& message = QStringLiteral("The record could not be written."));

// An in-memory repository that suspends like the real one: every operation yields to the
// event loop before it acts, and an operation can be held in flight until released, so a
// test can change the store while a save is pending.
class FakeThreadRepository : public ThreadRepository {
public:
    QMap<QUuid, Thread> records;
    QMap<QUuid, QByteArray> screenshotFiles;
    std::vector<std::pair<RepoOp, QUuid>> calls;

    void seed(const QList<Thread>& threads);
    void failWith(RepoOp op, Error error = storageError()) { m_failures[op] = std::move(error); }
    void clearFailure(RepoOp op) { m_failures.erase(op); }
    // Later batches write this many files (screenshots first, then threads), then fail.
    void failBatchAfter(int files, Error error = storageError()) { m_batchFailure = {files, std::move(error)}; }
    // Holds calls of an operation in flight (only those for one id, when given).
    void hold(RepoOp op, std::optional<QUuid> id = std::nullopt) { m_held.insert({op, id}); }
    void release(RepoOp op, std::optional<QUuid> id = std::nullopt) { m_held.erase({op, id}); }
    [[nodiscard]] bool isWaiting(RepoOp op) const { return m_waiting.contains(op); }
    [[nodiscard]] std::vector<RepoOp> operations() const;

    QCoro::Task<Result<QList<Thread>>> loadAll() override;
    QCoro::Task<VoidResult> save(Thread thread) override;
    QCoro::Task<VoidResult> deletePermanently(QUuid id) override;
    QCoro::Task<VoidResult> saveScreenshot(QByteArray data, QUuid id) override;
    QCoro::Task<VoidResult> saveAll(QList<Thread> threads, QMap<QUuid, QByteArray> screenshots) override;
    QCoro::Task<Result<std::optional<QByteArray>>> loadScreenshot(QUuid id) override;
    QCoro::Task<VoidResult> deleteScreenshot(QUuid id) override;
    QCoro::Task<VoidResult> eraseAll() override;
    [[nodiscard]] QString dataDirectory() const override { return QStringLiteral("/tmp/pocketwisp-fake-data"); }

private:
    // Records the call, yields, waits while held; gives the configured failure, if any.
    QCoro::Task<std::optional<Error>> enter(RepoOp op, QUuid id);

    std::map<RepoOp, Error> m_failures;
    std::optional<std::pair<int, Error>> m_batchFailure;
    [[nodiscard]] bool isHeld(RepoOp op, const QUuid& id) const
    {
        return m_held.contains({op, std::nullopt}) || m_held.contains({op, id});
    }

    std::set<std::pair<RepoOp, std::optional<QUuid>>> m_held;
    std::set<RepoOp> m_waiting;
};

class FakeReminders : public ReminderScheduling {
public:
    Result<bool> authorization = true;
    std::optional<Error> scheduleFailure;
    int authorizationRequests = 0;
    QList<Thread> scheduled;
    QStringList cancelled;
    int removeAllCalls = 0;

    QCoro::Task<Result<bool>> requestAuthorization() override;
    QCoro::Task<VoidResult> schedule(Thread thread) override;
    QCoro::Task<> cancel(QString notificationIdentifier) override;
    QCoro::Task<> removeAll() override;

    [[nodiscard]] bool untouched() const
    {
        return authorizationRequests == 0 && scheduled.isEmpty() && cancelled.isEmpty() && removeAllCalls == 0;
    }
};

class FakeScreenshots : public ScreenshotCapturing {
public:
    QCoro::Task<Result<CapturedScreenshot>> captureActiveDisplay(std::optional<std::int32_t> processID) override;
};

class FakeFolderRevealer : public FolderRevealing {
public:
    QStringList revealed;
    void reveal(const QString& path) override { revealed.append(path); }
};

// Seals content as readable JSON keyed by the password; refuses short passwords the way the
// real service does and reports whether it was ever called on the main thread.
class FakeSealing : public BackupSealing {
public:
    static Error weakPassword();
    static Error wrongPassword();

    Result<QByteArray> encrypt(const BackupContent& content, const QString& password) const override;
    Result<BackupContent> decrypt(const QByteArray& file, const QString& password) const override;

    mutable std::atomic<int> calls{0};
    mutable std::atomic<bool> calledOnMainThread{false};

private:
    void noteCall() const;
};

} // namespace pw::test
