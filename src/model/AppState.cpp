/*
 * Holds every thread, the error message and the creature's mood, and changes them only after the
 * repository has stored the change. load fills the list, settles the mood and purges expired
 * trash. Each thread operation saves through the repository, then finds the thread by id in
 * m_threads to replace or remove it and emits threadsChanged; the mood is recomputed from the
 * number of active threads. The coroutines copy the shared services before suspending, and most
 * stop through a QPointer once the store has gone. Backups are sealed, opened, read and written on
 * QtConcurrent threads through the options' BackupSealing.
 */
#include "AppState.h"

#include "AppStateError.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace pw {

namespace {

// Runs off the main thread: the destination keeps its old content unless the whole new
// file is in place.
VoidResult writeAtomically(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes beside the destination; commit replaces it only when everything succeeded,
    // and cancelWriting ends a short write without touching it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return AppStateError::backupUnwritable(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The write's message is kept before cancelling.
        const QString reason = file.errorString();
        file.cancelWriting();
        return AppStateError::backupUnwritable(path, reason);
    }
    if (!file.commit())
        return AppStateError::backupUnwritable(path, file.errorString());
    return {};
}

Result<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return AppStateError::backupUnreadable(path, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll gives no failure signal of its own, so the device error is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        return AppStateError::backupUnreadable(path, file.errorString());
    return bytes;
}

} // namespace

AppState::AppState(std::shared_ptr<ThreadRepository> repository,
                   std::shared_ptr<ScreenshotCapturing> screenshotService,
                   std::shared_ptr<ReminderScheduling> reminderService,
                   Options options,
                   QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_screenshots(std::move(screenshotService))
    , m_reminders(std::move(reminderService))
    , m_options(std::move(options))
{
    // An options value with an empty clock would make now() throw std::bad_function_call, so the
    // system clock takes its place.
    if (!m_options.clock)
        m_options.clock = &Instant::now;
}

AppState::~AppState() = default;

QList<Thread> AppState::activeThreads() const
{
    QList<Thread> active;
    std::copy_if(m_threads.cbegin(), m_threads.cend(), std::back_inserter(active),
                 [](const Thread& t) { return t.status == ThreadStatus::active; });
    std::stable_sort(active.begin(), active.end(),
                     [](const Thread& a, const Thread& b) { return a.updatedAt > b.updatedAt; });
    return active;
}

void AppState::setErrorMessage(std::optional<QString> message)
{
    // Setting the same message again emits nothing, and neither does clearing an absent one.
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void AppState::setCreatureState(CreatureState state)
{
    if (m_creatureState == state)
        return;
    m_creatureState = state;
    Q_EMIT creatureStateChanged(state);
}

void AppState::setThreads(QList<Thread> threads)
{
    m_threads = std::move(threads);
    Q_EMIT threadsChanged();
}

void AppState::removeThreads(const QUuid& id)
{
    // Every entry with that id is removed; the signal fires only when at least one was.
    if (m_threads.removeIf([&](const Thread& t) { return t.id == id; }) > 0)
        Q_EMIT threadsChanged();
}

void AppState::refreshMood()
{
    // The settled mood depends only on how many threads are active.
    const auto active = std::count_if(m_threads.cbegin(), m_threads.cend(),
                                      [](const Thread& t) { return t.status == ThreadStatus::active; });
    setCreatureState(moodForActiveCount(active));
}

// Each coroutine below keeps its own references to the services it calls and checks that
// the store still exists after every suspension before touching it.

QCoro::Task<> AppState::load()
{
    QPointer<AppState> self(this);
    auto repository = m_repository;
    auto loaded = co_await repository->loadAll();
    if (!self)
        co_return;
    // On a failed read the list keeps what it held, the mood turns confused and no purge is run.
    if (!loaded.ok()) {
        setErrorMessage(QStringLiteral("Pocketwisp could not read its local data: ")
                        + loaded.error().errorDescription());
        setCreatureState(CreatureState::confused);
        co_return;
    }
    setThreads(std::move(loaded).value());
    refreshMood();
    // Runs after setThreads, so it sees the freshly loaded list.
    co_await purgeExpiredDeletedThreads();
}

QCoro::Task<> AppState::purgeExpiredDeletedThreads()
{
    QPointer<AppState> self(this);
    auto repository = m_repository;
    // A thread is purged only when it was deleted strictly before the cutoff. At time T the cutoff
    // is T − 2,592,000 s, so a thread deleted 31 days ago goes and one deleted exactly 30 days ago
    // stays.
    const Instant cutoff = now().addingSeconds(-deletedRetentionSeconds);
    // Iterates a copy: removeThreads changes m_threads inside the loop, and other operations may
    // change it during each suspension.
    const QList<Thread> snapshot = m_threads;
    for (const Thread& thread : snapshot) {
        // A deleted thread without a deletion date never expires.
        if (thread.status != ThreadStatus::deleted || !thread.deletedAt || !(*thread.deletedAt < cutoff))
            continue;
        // Failed removals are left for the next launch; the list is cleaned regardless.
        if (thread.screenshotID)
            (void)co_await repository->deleteScreenshot(*thread.screenshotID);
        (void)co_await repository->deletePermanently(thread.id);
        if (!self)
            co_return;
        removeThreads(thread.id);
    }
}

QCoro::Task<> AppState::showTransientMood(CreatureState mood, std::chrono::milliseconds duration)
{
    QPointer<AppState> self(this);
    setCreatureState(mood);
    co_await QCoro::sleepFor(duration);
    // Whatever mood was set meanwhile, the wait ends in the settled one.
    if (self)
        self->refreshMood();
}

QCoro::Task<VoidResult> AppState::createThread(ThreadDraft draft)
{
    const auto note = nonEmpty(draft.note);
    if (!note)
        co_return AppStateError::noteRequired();

    // Both identifiers are made before any suspension, so the screenshot file and the record saved
    // afterwards name the same one.
    const std::optional<QUuid> screenshotID =
        draft.screenshotData ? std::optional<QUuid>(QUuid::createUuid()) : std::nullopt;
    // The notification identifier comes from a new UUID of its own, not from the thread's id.
    std::optional<ThreadReminder> reminder;
    if (draft.reminderDate)
        reminder = ThreadReminder{*draft.reminderDate, QStringLiteral("thread-") + uuidText(QUuid::createUuid())};

    Thread thread;
    thread.id = QUuid::createUuid();
    thread.createdAt = now();
    thread.updatedAt = now();
    thread.status = ThreadStatus::active;
    thread.note = *note;
    thread.nextAction = nonEmpty(draft.nextAction);
    thread.project = nonEmpty(draft.project);
    thread.context = std::move(draft.context);
    thread.attachments = std::move(draft.attachments);
    thread.screenshotID = screenshotID;
    thread.reminder = reminder;

    QPointer<AppState> self(this);
    auto repository = m_repository;
    auto reminders = m_reminders;
    // Read now, like the shared services, so nothing in the options is touched after a suspension.
    const bool notificationsReachable = m_options.isApplicationBundle;

    // The screenshot is written before the record, so a failure there leaves no record naming it.
    if (draft.screenshotData) {
        auto saved = co_await repository->saveScreenshot(*draft.screenshotData, *screenshotID);
        if (!saved)
            co_return saved.error();
    }
    auto stored = co_await repository->save(thread);
    if (!stored)
        co_return stored.error();

    // A refused permission still keeps the reminder on the record.
    if (thread.reminder && notificationsReachable) {
        auto allowed = co_await reminders->requestAuthorization();
        if (!allowed)
            co_return allowed.error();
        if (*allowed) {
            auto scheduled = co_await reminders->schedule(thread);
            if (!scheduled)
                co_return scheduled.error();
        }
    }

    // The record is already stored, so success is reported even when the store is gone and nothing
    // is shown.
    if (!self)
        co_return VoidResult{};
    // New threads go to the front of the list.
    m_threads.prepend(thread);
    Q_EMIT threadsChanged();
    // The returned task completes only once the carrying mood has run its course.
    co_await showTransientMood(CreatureState::carrying, carryingDuration);
    co_return VoidResult{};
}

QCoro::Task<> AppState::update(QUuid id, std::function<void(Thread&)> change)
{
    QPointer<AppState> self(this);
    auto repository = m_repository;
    const auto stored = std::find_if(m_threads.cbegin(), m_threads.cend(), [&](const Thread& t) { return t.id == id; });
    // An id no longer in the list ends the operation without saving or reporting anything.
    if (stored == m_threads.cend())
        co_return;
    // Start from the stored version: the copy a view holds may be stale.
    Thread changed = *stored;
    change(changed);
    // Stamped after the change, so it overrides whatever the change set.
    changed.updatedAt = now();

    auto saved = co_await repository->save(changed);
    if (!self)
        co_return;
    if (!saved) {
        setErrorMessage(saved.error().errorDescription());
        co_return;
    }
    // Searched again after the save, since the list may have changed while it ran. If the thread
    // has gone meanwhile, index equals size and the list is left as it is, even though the record
    // was saved.
    const auto index = std::find_if(m_threads.cbegin(), m_threads.cend(), [&](const Thread& t) { return t.id == id; })
                       - m_threads.cbegin();
    if (index < m_threads.size()) {
        m_threads[index] = changed;
        Q_EMIT threadsChanged();
    }
    // Runs whether or not the thread was still in the list.
    refreshMood();
}

QCoro::Task<> AppState::complete(Thread thread)
{
    QPointer<AppState> self(this);
    // The completion time is taken when the call is made, not when the save finishes.
    const Instant at = now();
    co_await update(thread.id, [at](Thread& t) {
        t.status = ThreadStatus::completed;
        t.completedAt = at;
    });
    if (!self)
        co_return;
    co_await showTransientMood(CreatureState::celebrating, celebratingDuration);
}

QCoro::Task<> AppState::archive(Thread thread)
{
    co_await update(thread.id, [](Thread& t) { t.status = ThreadStatus::archived; });
}

QCoro::Task<> AppState::restore(Thread thread)
{
    co_await update(thread.id, [](Thread& t) {
        t.status = ThreadStatus::active;
        // Clearing deletedAt along with the status leaves no trash date on a restored thread.
        t.deletedAt.reset();
    });
}

QCoro::Task<> AppState::moveToTrash(Thread thread)
{
    QPointer<AppState> self(this);
    if (thread.reminder && m_options.isApplicationBundle) {
        auto reminders = m_reminders;
        // The cancellation's result is not checked; the thread is trashed either way.
        co_await reminders->cancel(thread.reminder->notificationIdentifier);
        if (!self)
            co_return;
    }
    const Instant at = now();
    co_await update(thread.id, [at](Thread& t) {
        t.status = ThreadStatus::deleted;
        t.deletedAt = at;
    });
}

QCoro::Task<> AppState::deletePermanently(Thread thread)
{
    QPointer<AppState> self(this);
    auto repository = m_repository;
    // The screenshot goes first; if its removal fails, the record stays on disk and in the list.
    if (thread.screenshotID) {
        auto removed = co_await repository->deleteScreenshot(*thread.screenshotID);
        if (!self)
            co_return;
        if (!removed) {
            setErrorMessage(removed.error().errorDescription());
            co_return;
        }
    }
    auto removed = co_await repository->deletePermanently(thread.id);
    if (!self)
        co_return;
    if (!removed) {
        setErrorMessage(removed.error().errorDescription());
        co_return;
    }
    removeThreads(thread.id);
    refreshMood();
}

QCoro::Task<std::optional<QByteArray>> AppState::screenshot(Thread thread)
{
    // No repository call is made without an identifier; a failed read and an empty result both end
    // in nothing as well.
    if (!thread.screenshotID)
        co_return std::nullopt;
    auto repository = m_repository;
    auto loaded = co_await repository->loadScreenshot(*thread.screenshotID);
    if (!loaded)
        co_return std::nullopt;
    co_return std::move(loaded).value();
}

QCoro::Task<> AppState::revealData()
{
    // Without a revealer nothing happens.
    if (m_options.folderRevealer)
        m_options.folderRevealer->reveal(m_repository->dataDirectory());
    co_return;
}

QCoro::Task<VoidResult> AppState::eraseAll()
{
    QPointer<AppState> self(this);
    auto repository = m_repository;
    if (m_options.isApplicationBundle) {
        auto reminders = m_reminders;
        // The outcome of removing reminders is not checked; erasure goes ahead regardless.
        co_await reminders->removeAll();
    }
    auto erased = co_await repository->eraseAll();
    if (!erased)
        co_return erased.error();
    // The data is erased either way; only the list and the mood depend on the store surviving.
    if (self) {
        setThreads({});
        refreshMood();
    }
    co_return VoidResult{};
}

void AppState::updateForInactivity(double seconds)
{
    // Unlike refreshMood, the result also depends on the current mood and the idle time.
    const auto active = std::count_if(m_threads.cbegin(), m_threads.cend(),
                                      [](const Thread& t) { return t.status == ThreadStatus::active; });
    setCreatureState(moodAfterInactivity(m_creatureState, seconds, active));
}

QCoro::Task<VoidResult> AppState::exportBackup(QString password, QString destinationPath)
{
    auto sealing = m_options.backupSealing;
    if (!sealing)
        co_return AppStateError::backupUnavailable();
    QPointer<AppState> self(this);
    auto repository = m_repository;

    // Screenshots missing on disk are left out; their threads keep the identifier.
    QMap<QUuid, QByteArray> screenshots;
    const QList<Thread> snapshot = m_threads;
    for (const Thread& thread : snapshot) {
        if (!thread.screenshotID)
            continue;
        // Screenshots are read one at a time. A read error ends the export with that error, while
        // an empty result leaves the screenshot out of the map.
        auto loaded = co_await repository->loadScreenshot(*thread.screenshotID);
        if (!loaded)
            co_return loaded.error();
        if (*loaded)
            screenshots.insert(*thread.screenshotID, **loaded);
    }
    // Reported as unavailable when the store went away during the reads.
    if (!self)
        co_return AppStateError::backupUnavailable();

    BackupContent content;
    content.version = 1;
    content.createdAt = now();
    content.threads = m_threads;   // as it stands now, with changes made while reading
    content.screenshots = std::move(screenshots);

    // The password key derivation is deliberately slow: never on the main thread.
    // Futures are kept in named variables: g++ 12 mishandles temporaries inside co_await.
    auto sealingTask = QtConcurrent::run(
        [sealing, content = std::move(content), password]() { return sealing->encrypt(content, password); });
    // The sealing task's lambda owns its copies of the content and password, and its copy of
    // sealing keeps the service alive on the worker.
    const Result<QByteArray> sealed = co_await sealingTask;
    if (!sealed)
        co_return sealed.error();
    // Written off the main thread by writeAtomically, so a failed write leaves any earlier file at
    // the destination.
    auto writing = QtConcurrent::run(&writeAtomically, destinationPath, sealed.value());
    const VoidResult written = co_await writing;
    co_return written;
}

QCoro::Task<VoidResult> AppState::importBackup(QString password, QString sourcePath)
{
    auto sealing = m_options.backupSealing;
    if (!sealing)
        co_return AppStateError::backupUnavailable();
    QPointer<AppState> self(this);
    auto repository = m_repository;

    // The file is read whole on a worker thread.
    auto reading = QtConcurrent::run(&readWholeFile, sourcePath);
    Result<QByteArray> file = co_await reading;
    if (!file)
        co_return file.error();
    // Opening also runs on a worker, with its own copy of the file bytes and the password.
    auto opening = QtConcurrent::run(
        [sealing, bytes = std::move(file).value(), password]() { return sealing->decrypt(bytes, password); });
    Result<BackupContent> content = co_await opening;
    if (!content)
        co_return content.error();

    // Merge by identifier: same ids replace, nothing is deleted, nothing is scheduled. One
    // batch, so the disk is flushed once for all the files rather than once per file.
    auto saving = repository->saveAll(std::move(content->threads), std::move(content->screenshots));
    auto saved = co_await saving;
    if (!saved)
        co_return saved.error();
    // The list is rebuilt from the repository rather than merged in memory, so it shows what the
    // saved merge left on disk.
    auto reloaded = co_await repository->loadAll();
    if (!reloaded)
        co_return reloaded.error();
    // The import is reported as done even when the store is gone.
    if (self) {
        setThreads(std::move(reloaded).value());
        refreshMood();
    }
    co_return VoidResult{};
}

} // namespace pw
