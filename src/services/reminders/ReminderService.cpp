/*
 * Keeps each pending reminder as a single-shot timer keyed by its identifier, stores pending and
 * shown reminders through the ledger store, and asks the presenter to show a reminder when it is
 * due. Every public operation except requestAuthorization first awaits ensureLoaded, which reads
 * the ledger once; callers that arrive during the read wait on the shared gate's settled signal.
 * Each armed reminder carries a generation number, so a replacement or cancellation made during an
 * await is detected. Coroutines copy their shared pointers and check a QPointer after each await,
 * because the service may be destroyed in the meantime.
 */
#include "ReminderService.h"

#include "ReminderError.h"

#include <QCoroSignal>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace pw {

namespace {

// The action key that onActionInvoked acts on. Any other key is ignored.
const QString defaultAction = QStringLiteral("default");

std::chrono::milliseconds until(Instant due)
{
    // Rounded up so the timer never fires early. For example, 0.0004 s left gives 1 ms, and an
    // instant in the past clamps to 0.
    const double ms = std::ceil(due.secondsSince(Instant::now()) * 1000.0);
    return std::chrono::milliseconds(static_cast<qint64>(std::max(0.0, ms)));
}

// Failures that say nothing about the saved file itself: reading it again later may work,
// so it must not be overwritten meanwhile.
bool isTransient(const Error& error)
{
    // Any other load failure counts as permanent: the ledger is dropped, and the next save
    // replaces it.
    return error.domain == ErrorDomain::KeyProvider || error.is(ErrorDomain::Reminder, ReminderError::LedgerFileFailed);
}

Error gone()
{
    // Uses LedgerFileFailed so that isTransient treats the loss of the service like a storage
    // failure.
    return ReminderError::ledgerFileFailed(QStringLiteral("the reminder service was closed"));
}

} // namespace

NotificationContent reminderContent(const Thread& thread)
{
    // The body is nextAction when nonEmpty yields it, and the note otherwise.
    return NotificationContent{QStringLiteral("A thread is ready"), nonEmpty(thread.nextAction).value_or(thread.note),
                               true};
}

ReminderService::ReminderService(std::shared_ptr<NotificationPresenting> presenter,
                                 std::shared_ptr<ReminderLedgerStoring> ledger, bool runsFromApplicationBundle,
                                 QObject* parent)
    : QObject(parent), m_presenter(std::move(presenter)), m_ledger(std::move(ledger)),
      m_runsFromApplicationBundle(runsFromApplicationBundle)
{
    // The service is the context object, so these connections end when it is destroyed.
    connect(m_presenter.get(), &NotificationPresenting::actionInvoked, this, &ReminderService::onActionInvoked);
    connect(m_presenter.get(), &NotificationPresenting::closed, this, &ReminderService::onClosed);
    connect(m_presenter.get(), &NotificationPresenting::serverReplaced, this, &ReminderService::onServerReplaced);
}

ReminderService::~ReminderService() = default;

QCoro::Task<> ReminderService::start()
{
    (void)co_await ensureLoaded();
}

QCoro::Task<VoidResult> ReminderService::ensureLoaded()
{
    if (m_loadState == LoadState::loaded)
        co_return VoidResult{};
    QPointer<ReminderService> self(this);
    // Copied before any await so the gate outlives the service, and waiters can still be woken
    // after it is destroyed.
    const std::shared_ptr<detail::LedgerGate> gate = m_gate;

    if (m_loadState == LoadState::loading) {
        // The loader emits settled on every exit, so a waiter resumes after a success, a transient
        // failure or the service's destruction.
        co_await qCoro(gate.get(), &detail::LedgerGate::settled);
        if (!self)
            co_return gone();
        if (m_loadState == LoadState::loaded)
            co_return VoidResult{};
        // The loader's transient failure is passed to each waiter. Because the state went back to
        // notLoaded, the next call tries again.
        co_return m_loadError;
    }

    m_loadState = LoadState::loading;
    // Local copies keep the store and the presenter alive across the awaits even if the service
    // goes away.
    const auto ledgerStore = m_ledger;
    const auto presenter = m_presenter;
    Result<ReminderLedger> ledger = co_await ledgerStore->load();
    QString server;
    // The server identity matters only when shown entries are adopted, so it is not asked for on a
    // transient failure.
    if (ledger || !isTransient(ledger.error()))
        server = co_await presenter->serverIdentity();
    if (!self) {
        Q_EMIT gate->settled();
        co_return gone();
    }
    // The state stays notLoaded, so persist() refuses to save until a later read succeeds.
    if (!ledger && isTransient(ledger.error())) {
        m_loadState = LoadState::notLoaded;
        m_loadError = ledger.error();
        Q_EMIT gate->settled();
        co_return m_loadError;
    }
    // A ledger that cannot be opened (damaged, or sealed under a key that was erased) will
    // never open: start afresh and let the next save replace it.
    adopt(ledger ? *ledger : ReminderLedger{}, server);
    // Set before settled is emitted, so woken waiters see loaded.
    m_loadState = LoadState::loaded;
    Q_EMIT gate->settled();
    co_return VoidResult{};
}

void ReminderService::adopt(const ReminderLedger& ledger, const QString& server)
{
    // With an empty identity, when no service is running, every saved shown entry is dropped.
    for (const ShownReminder& shown : ledger.shown) {
        // Identifiers given by an earlier run of the notification service may now name
        // another program's notifications.
        if (!server.isEmpty() && shown.server == server)
            m_shown.insert(shown.notificationID, shown);
    }
    // minimumDelay becomes 1.0 s. A reminder that was due an hour ago therefore fires one second
    // from now.
    const Instant earliest = Instant::now().addingSeconds(minimumDelay.count() / 1000.0);
    for (PendingReminder reminder : ledger.pending) {
        reminder.fireAt = std::max(reminder.fireAt, earliest);
        // Scheduled again while the saved ones were being read: the newer request wins.
        if (!m_pending.contains(reminder.identifier))
            add(std::move(reminder));
    }
}

void ReminderService::add(PendingReminder reminder)
{
    const QString identifier = reminder.identifier;
    // Erasing first destroys any earlier timer for this identifier, so it can no longer fire.
    m_pending.erase(identifier);
    Armed& armed = m_pending[identifier];
    armed.reminder = std::move(reminder);
    // Strictly increasing, so a queued timeout or a suspended present() from an earlier add can
    // see that it no longer applies.
    armed.generation = m_nextGeneration++;
    armed.timer = std::make_unique<QTimer>();
    armed.timer->setSingleShot(true);
    armed.timer->setTimerType(Qt::PreciseTimer);
    // The lambda captures the identifier and the generation by value and looks the entry up again,
    // instead of holding a reference into the map.
    connect(armed.timer.get(), &QTimer::timeout, this,
            [this, identifier, generation = armed.generation] { onTimer(identifier, generation); });
    arm(armed, until(armed.reminder.fireAt));
}

void ReminderService::arm(Armed& armed, std::chrono::milliseconds delay)
{
    // For example, a reminder three hours away is armed for 60 s. onTimer then checks the wall
    // clock and arms the timer again for the rest.
    armed.timer->start(std::min(delay, longestWait));
}

void ReminderService::onTimer(QString identifier, quint64 generation)
{
    const auto it = m_pending.find(identifier);
    // Ignores stale generations and reminders whose show request is already in flight.
    if (it == m_pending.end() || it->second.generation != generation || it->second.presenting)
        return;
    const std::chrono::milliseconds left = until(it->second.reminder.fireAt);
    // Time is left when the wait was capped at longestWait, or when the wall clock moved back.
    if (left.count() > 0) {
        arm(it->second, left);
        return;
    }
    // present() is not awaited; its task continues on its own after its first suspension.
    present(std::move(identifier), generation);
}

QCoro::Task<> ReminderService::present(QString identifier, quint64 generation)
{
    const auto it = m_pending.find(identifier);
    if (it == m_pending.end() || it->second.generation != generation)
        co_return;
    // The entry stays in m_pending while the request is in flight. presenting keeps onTimer out,
    // and a cancel during the await can still be detected.
    it->second.presenting = true;
    const PendingReminder reminder = it->second.reminder;
    // Built from the stored body because the thread itself is not available here.
    const NotificationContent content{QStringLiteral("A thread is ready"), reminder.body, true};

    QPointer<ReminderService> self(this);
    const auto presenter = m_presenter;
    const Result<quint32> shown = co_await presenter->show(content);
    QString server;
    if (shown)
        server = co_await presenter->serverIdentity();
    if (!self)
        co_return;

    const auto now = m_pending.find(identifier);
    const bool stillWanted = now != m_pending.end() && now->second.generation == generation;
    // On failure, the same timer tries again after m_retryDelay (60 s by default), unless the
    // reminder was dropped meanwhile.
    if (!shown) {
        if (stillWanted) {
            now->second.presenting = false;
            arm(now->second, m_retryDelay);
        }
        co_return;
    }
    if (!stillWanted) {
        // Cancelled or removed while the desktop was showing it.
        co_await presenter->close(*shown);
        co_return;
    }
    // Erasing the entry destroys its timer. Storing the server identity lets a later run tell
    // whether the id still refers to this notification.
    m_pending.erase(now);
    m_shown.insert(*shown, ShownReminder{*shown, reminder.identifier, reminder.threadID, server});
    (void)co_await persist();
}

ReminderLedger ReminderService::snapshot() const
{
    ReminderLedger ledger;
    // std::map iterates in identifier order and shown entries are sorted by id, so the same state
    // encodes to the same bytes.
    for (const auto& [identifier, armed] : m_pending)
        ledger.pending.append(armed.reminder);
    ledger.shown = m_shown.values();
    std::sort(ledger.shown.begin(), ledger.shown.end(),
              [](const ShownReminder& a, const ShownReminder& b) { return a.notificationID < b.notificationID; });
    return ledger;
}

QCoro::Task<VoidResult> ReminderService::persist()
{
    // Never overwrite a saved ledger that has not been read yet.
    if (m_loadState != LoadState::loaded)
        co_return VoidResult{};
    const auto ledgerStore = m_ledger;
    co_return co_await ledgerStore->save(snapshot());
}

// Only checks that a notification service answers. The result is true or that check's error.
QCoro::Task<Result<bool>> ReminderService::requestAuthorization()
{
    const auto presenter = m_presenter;
    const VoidResult available = co_await presenter->checkAvailable();
    if (!available)
        co_return available.error();
    co_return true;
}

QCoro::Task<VoidResult> ReminderService::schedule(Thread thread)
{
    if (!m_runsFromApplicationBundle)
        co_return ReminderError::requiresApplicationBundle();
    // A thread without a reminder succeeds without doing anything.
    if (!thread.reminder)
        co_return VoidResult{};

    QPointer<ReminderService> self(this);
    const auto presenter = m_presenter;
    const VoidResult available = co_await presenter->checkAvailable();
    if (!available)
        co_return available;
    if (!self)
        co_return gone();
    const VoidResult loaded = co_await ensureLoaded();
    if (!loaded)
        co_return loaded;

    const QString identifier = thread.reminder->notificationIdentifier;
    const Instant earliest = Instant::now().addingSeconds(minimumDelay.count() / 1000.0);
    // Clamped: a scheduledAt in the past becomes one second from now.
    add(PendingReminder{identifier, uuidText(thread.id), reminderContent(thread).body,
                        std::max(thread.reminder->scheduledAt, earliest)});
    // Recorded so a failed save rolls back only this addition, not a newer schedule of the same
    // identifier made during the save.
    const quint64 generation = m_pending.at(identifier).generation;

    const VoidResult saved = co_await persist();
    if (!self)
        co_return gone();
    if (!saved) {
        // Not kept, so not scheduled: a reminder that would vanish at the next start is
        // not reported as set.
        const auto it = m_pending.find(identifier);
        if (it != m_pending.end() && it->second.generation == generation)
            m_pending.erase(it);
        co_return saved;
    }
    co_return VoidResult{};
}

QCoro::Task<> ReminderService::cancel(QString notificationIdentifier)
{
    QPointer<ReminderService> self(this);
    (void)co_await ensureLoaded();
    if (!self)
        co_return;

    // erase returns how many entries it removed, 0 or 1.
    bool changed = m_pending.erase(notificationIdentifier) > 0;
    QList<quint32> toClose;
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (it->identifier == notificationIdentifier) {
            toClose.append(it.key());
            it = m_shown.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // The entries leave m_shown before close() is called, so a closed signal that follows finds
    // nothing and does not save again.
    if (changed)
        (void)co_await persist();
    const auto presenter = m_presenter;
    for (const quint32 id : toClose)
        co_await presenter->close(id);
}

QCoro::Task<> ReminderService::removeAll()
{
    QPointer<ReminderService> self(this);
    (void)co_await ensureLoaded();
    if (!self)
        co_return;

    // Clearing destroys every timer together with its Armed entry.
    m_pending.clear();
    const QList<quint32> toClose = m_shown.keys();
    m_shown.clear();
    // Even an unread ledger goes: an empty one is saved by removing the file.
    m_loadState = LoadState::loaded;
    const auto presenter = m_presenter;
    const auto ledgerStore = m_ledger;
    (void)co_await ledgerStore->save(ReminderLedger{});
    for (const quint32 id : toClose)
        co_await presenter->close(id);
}

QStringList ReminderService::pendingIdentifiers() const
{
    QStringList identifiers;
    for (const auto& [identifier, armed] : m_pending)
        identifiers.append(identifier);
    return identifiers;
}

void ReminderService::onActionInvoked(quint32 id, const QString& actionKey)
{
    if (actionKey != defaultAction)
        return;
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd())
        return;
    // The thread id text is parsed only here. Invalid text gives a null QUuid, and nothing is
    // opened.
    const QUuid threadID = QUuid::fromString(it->threadID);
    if (threadID.isNull())
        return;
    Q_EMIT threadRequested(threadID);
}

void ReminderService::onClosed(quint32 id)
{
    // Saves only when an entry was actually removed. The persist() task is not awaited.
    if (m_shown.remove(id) > 0)
        persist();
}

void ReminderService::onServerReplaced()
{
    // Nothing to drop, so nothing is saved.
    if (m_shown.isEmpty())
        return;
    // Identifiers from the replaced service are void, so all shown entries go.
    m_shown.clear();
    persist();
}

} // namespace pw
