#pragma once

#include "Result.h"
#include "Thread.h"

#include <QCoroTask>
#include <QMap>

#include <optional>

namespace pw {

// All file storage of threads and screenshots. Implementations run their work off the main
// thread; every call is a suspension point for the caller. Coroutine parameters are taken by
// value so they outlive the caller's frame.
class ThreadRepository {
public:
    virtual ~ThreadRepository() = default;

    // Every readable thread, newest updatedAt first; fails only when the records folder
    // cannot be listed.
    virtual QCoro::Task<Result<QList<Thread>>> loadAll() = 0;
    virtual QCoro::Task<VoidResult> save(Thread thread) = 0;
    // Succeeds when the file is already gone.
    virtual QCoro::Task<VoidResult> deletePermanently(QUuid id) = 0;
    virtual QCoro::Task<VoidResult> saveScreenshot(QByteArray data, QUuid id) = 0;
    // Saves every screenshot, then every thread, each as saveScreenshot() and save() would,
    // with one trip to the disk for the lot. On failure the files already replaced stay and the
    // rest keep their old content; a thread never lands before its screenshot.
    virtual QCoro::Task<VoidResult> saveAll(QList<Thread> threads, QMap<QUuid, QByteArray> screenshots) = 0;
    // Nothing when there is no file; a failure when it cannot be read or opened.
    virtual QCoro::Task<Result<std::optional<QByteArray>>> loadScreenshot(QUuid id) = 0;
    virtual QCoro::Task<VoidResult> deleteScreenshot(QUuid id) = 0;
    // Removes every file and the device key, then leaves empty folders behind.
    virtual QCoro::Task<VoidResult> eraseAll() = 0;
    [[nodiscard]] virtual QString dataDirectory() const = 0;
};

} // namespace pw
