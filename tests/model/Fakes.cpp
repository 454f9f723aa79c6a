/*
 * In-memory fakes for the repository, reminders, screenshot capture and backup sealing used by the
 * model tests. Every repository operation first passes through enter, which logs the call, yields
 * once to the event loop, polls while the operation is held, and then returns any failure set for
 * that operation; this lets tests order, pause and fail storage steps. The reminder fake records
 * requests, schedules, cancels and removeAll calls, each after a zero-length sleep. The sealing
 * fake stores the password as a JSON field beside the content and compares it on decrypt, counting
 * calls and noting whether any ran on the main thread.
 */
#include "Fakes.h"

#include "model/JsonScalars.h"
#include "model/ThreadJson.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace pw::test {

using namespace std::chrono_literals;

Error storageError(const QString& message)
{
    // Every storage failure uses the File domain and code 1; only the message differs.
    return Error{ErrorDomain::File, 1, message};
}

void FakeThreadRepository::seed(const QList<Thread>& threads)
{
    // Records are inserted by id, so seeding a thread whose id already exists replaces it.
    for (const auto& t : threads)
        records.insert(t.id, t);
}

std::vector<RepoOp> FakeThreadRepository::operations() const
{
    std::vector<RepoOp> ops;
    for (const auto& [op, id] : calls)
        ops.push_back(op);
    return ops;
}

QCoro::Task<std::optional<Error>> FakeThreadRepository::enter(RepoOp op, QUuid id)
{
    // The call is logged before any waiting, so a held or failing operation still appears in
    // calls.
    calls.emplace_back(op, id);
    // The zero-length sleep makes every operation suspend at least once before doing its work.
    co_await QCoro::sleepFor(0ms);
    // While held, the operation is marked waiting and polled every 2 ms; the waiting mark lets a
    // test see that the call has reached this point.
    while (isHeld(op, id)) {
        m_waiting.insert(op);
        co_await QCoro::sleepFor(2ms);
    }
    m_waiting.erase(op);
    // A failure stays set until it is cleared, so every later call of the same operation fails as
    // well.
    if (auto it = m_failures.find(op); it != m_failures.end())
        co_return it->second;
    co_return std::nullopt;
}

QCoro::Task<Result<QList<Thread>>> FakeThreadRepository::loadAll()
{
    if (auto failure = co_await enter(RepoOp::loadAll, {}))
        co_return *failure;
    QList<Thread> all = records.values();
    // Newest updatedAt comes first, and stable_sort keeps the iteration order of records among
    // equal timestamps.
    std::stable_sort(all.begin(), all.end(), [](const Thread& a, const Thread& b) { return a.updatedAt > b.updatedAt; });
    co_return all;
}

QCoro::Task<VoidResult> FakeThreadRepository::save(Thread thread)
{
    if (auto failure = co_await enter(RepoOp::save, thread.id))
        co_return *failure;
    records.insert(thread.id, thread);
    co_return VoidResult{};
}

QCoro::Task<VoidResult> FakeThreadRepository::deletePermanently(QUuid id)
{
    if (auto failure = co_await enter(RepoOp::deletePermanently, id))
        co_return *failure;
    records.remove(id);
    co_return VoidResult{};
}

QCoro::Task<VoidResult> FakeThreadRepository::saveScreenshot(QByteArray data, QUuid id)
{
    if (auto failure = co_await enter(RepoOp::saveScreenshot, id))
        co_return *failure;
    screenshotFiles.insert(id, data);
    co_return VoidResult{};
}

QCoro::Task<VoidResult> FakeThreadRepository::saveAll(QList<Thread> threads, QMap<QUuid, QByteArray> screenshots)
{
    if (auto failure = co_await enter(RepoOp::saveAll, {}))
        co_return *failure;
    int written = 0;
    // m_batchFailure pairs a write count with an error: once that many items are written, the
    // batch returns the error and keeps the earlier writes. For example, a count of 2 with three
    // screenshots writes two images and fails before the third.
    auto failsNow = [&] { return m_batchFailure && written == m_batchFailure->first; };
    // Screenshots are written before threads, and the count runs across both loops.
    for (auto it = screenshots.cbegin(); it != screenshots.cend(); ++it) {
        if (failsNow())
            co_return m_batchFailure->second;
        screenshotFiles.insert(it.key(), it.value());
        ++written;
    }
    for (const Thread& thread : threads) {
        if (failsNow())
            co_return m_batchFailure->second;
        records.insert(thread.id, thread);
        ++written;
    }
    co_return VoidResult{};
}

QCoro::Task<Result<std::optional<QByteArray>>> FakeThreadRepository::loadScreenshot(QUuid id)
{
    if (auto failure = co_await enter(RepoOp::loadScreenshot, id))
        co_return *failure;
    // A missing file is a successful empty result, not an error.
    if (!screenshotFiles.contains(id))
        co_return std::optional<QByteArray>();
    co_return std::optional<QByteArray>(screenshotFiles.value(id));
}

QCoro::Task<VoidResult> FakeThreadRepository::deleteScreenshot(QUuid id)
{
    if (auto failure = co_await enter(RepoOp::deleteScreenshot, id))
        co_return *failure;
    screenshotFiles.remove(id);
    co_return VoidResult{};
}

QCoro::Task<VoidResult> FakeThreadRepository::eraseAll()
{
    if (auto failure = co_await enter(RepoOp::eraseAll, {}))
        co_return *failure;
    records.clear();
    screenshotFiles.clear();
    co_return VoidResult{};
}

QCoro::Task<Result<bool>> FakeReminders::requestAuthorization()
{
    ++authorizationRequests;
    co_await QCoro::sleepFor(0ms);
    co_return authorization;
}

QCoro::Task<VoidResult> FakeReminders::schedule(Thread thread)
{
    co_await QCoro::sleepFor(0ms);
    // When scheduleFailure is set it is returned, and the thread is not recorded as scheduled.
    if (scheduleFailure)
        co_return *scheduleFailure;
    scheduled.append(thread);
    co_return VoidResult{};
}

QCoro::Task<> FakeReminders::cancel(QString notificationIdentifier)
{
    co_await QCoro::sleepFor(0ms);
    cancelled.append(notificationIdentifier);
}

QCoro::Task<> FakeReminders::removeAll()
{
    co_await QCoro::sleepFor(0ms);
    ++removeAllCalls;
}

QCoro::Task<Result<CapturedScreenshot>> FakeScreenshots::captureActiveDisplay(std::optional<std::int32_t>)
{
    co_return CapturedScreenshot{QByteArray("png"), QStringLiteral("Display")};
}

Error FakeSealing::weakPassword()
{
    return Error{ErrorDomain::Backup, 1, QStringLiteral("Use at least eight characters for the backup password.")};
}

Error FakeSealing::wrongPassword()
{
    return Error{ErrorDomain::Backup, 2, QStringLiteral("The password is incorrect or the backup is damaged.")};
}

void FakeSealing::noteCall() const
{
    ++calls;
    // Sets calledOnMainThread if any call runs on the application's thread; nothing here resets
    // it.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        calledOnMainThread = true;
}

Result<QByteArray> FakeSealing::encrypt(const BackupContent& content, const QString& password) const
{
    noteCall();
    // A password shorter than 8 characters fails before any encoding.
    if (password.size() < 8)
        return weakPassword();
    QJsonArray threads;
    for (const auto& t : content.threads)
        threads.append(ThreadJson::encode(t));
    QJsonObject screenshots;
    for (auto it = content.screenshots.cbegin(); it != content.screenshots.cend(); ++it)
        screenshots.insert(uuidText(it.key()), json::encodeBytes(it.value()));
    // The password sits beside the content so decrypt can compare it; screenshots are keyed by
    // UUID text, with the bytes encoded as text.
    const QJsonObject root{
        {QStringLiteral("password"), password},
        {QStringLiteral("version"), static_cast<qint64>(content.version)},
        {QStringLiteral("createdAt"), json::encodeInstant(content.createdAt)},
        {QStringLiteral("threads"), threads},
        {QStringLiteral("screenshots"), screenshots},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

Result<BackupContent> FakeSealing::decrypt(const QByteArray& file, const QString& password) const
{
    noteCall();
    const QJsonObject root = QJsonDocument::fromJson(file).object();
    // A password that does not match the stored field gives wrongPassword before anything is
    // decoded.
    if (root.value(QStringLiteral("password")).toString() != password)
        return wrongPassword();
    BackupContent content;
    content.version = root.value(QStringLiteral("version")).toInteger();
    content.createdAt = Instant::fromReferenceSeconds(root.value(QStringLiteral("createdAt")).toDouble());
    for (const auto& value : root.value(QStringLiteral("threads")).toArray()) {
        // The first thread that fails to decode ends the call with that thread's error.
        auto thread = ThreadJson::decodeThread(value);
        if (!thread)
            return thread.error();
        content.threads.append(*thread);
    }
    const QJsonObject screenshots = root.value(QStringLiteral("screenshots")).toObject();
    for (auto it = screenshots.begin(); it != screenshots.end(); ++it)
        content.screenshots.insert(*json::uuidFromText(it.key()), *json::bytesFromBase64(it.value().toString()));
    return content;
}

} // namespace pw::test
