#pragma once

#include "NotificationPresenting.h"
#include "ReminderLedger.h"
#include "model/ReminderScheduling.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <map>
#include <memory>

namespace pw {

namespace detail {
// Wakes the operations that arrived while the saved reminders were being read.
class LedgerGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void settled();
};
} // namespace detail

// The notification request a thread's reminder stands for.
NotificationContent reminderContent(const Thread& thread);

// Local reminders. The program keeps each pending reminder itself (a timer while it runs,
// the sealed ledger between runs) and asks the desktop to show it when it is due; it
// remembers which notification belongs to which thread so that answering one can open it.
class ReminderService final : public QObject, public ReminderScheduling {
    Q_OBJECT
public:
    // Nothing is shown sooner than this after scheduling or start-up.
    static constexpr std::chrono::milliseconds minimumDelay{1000};
    // A reminder the desktop would not show is tried again after this, by default.
    static constexpr std::chrono::milliseconds defaultRetryDelay{60'000};
    // Timers are re-armed at least this often: monotonic timers stop while the machine
    // sleeps, the wall clock does not.
    static constexpr std::chrono::milliseconds longestWait{60'000};

    ReminderService(std::shared_ptr<NotificationPresenting> presenter, std::shared_ptr<ReminderLedgerStoring> ledger,
                    bool runsFromApplicationBundle, QObject* parent = nullptr);
    ~ReminderService() override;

    // Reads the saved reminders and arms them; one whose time passed meanwhile is shown
    // after the minimum delay. Operations called earlier wait for it.
    QCoro::Task<> start();

    QCoro::Task<Result<bool>> requestAuthorization() override;
    QCoro::Task<VoidResult> schedule(Thread thread) override;
    QCoro::Task<> cancel(QString notificationIdentifier) override;
    QCoro::Task<> removeAll() override;

    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }

    [[nodiscard]] QStringList pendingIdentifiers() const;
    [[nodiscard]] QList<ShownReminder> shownReminders() const { return m_shown.values(); }

Q_SIGNALS:
    // The user answered a reminder of the thread with this id.
    void threadRequested(QUuid threadID);

private:
    struct Armed {
        PendingReminder reminder;
        quint64 generation = 0;
        bool presenting = false;
        std::unique_ptr<QTimer> timer;
    };
    enum class LoadState { notLoaded, loading, loaded };

    QCoro::Task<VoidResult> ensureLoaded();
    void adopt(const ReminderLedger& ledger, const QString& server);
    void add(PendingReminder reminder);
    void arm(Armed& armed, std::chrono::milliseconds delay);
    void onTimer(QString identifier, quint64 generation);
    QCoro::Task<> present(QString identifier, quint64 generation);
    [[nodiscard]] ReminderLedger snapshot() const;
    QCoro::Task<VoidResult> persist();
    void onActionInvoked(quint32 id, const QString& actionKey);
    void onClosed(quint32 id);
    void onServerReplaced();

    std::shared_ptr<NotificationPresenting> m_presenter;
    std::shared_ptr<ReminderLedgerStoring> m_ledger;
    bool m_runsFromApplicationBundle;
    std::map<QString, Armed> m_pending;
    QHash<quint32, ShownReminder> m_shown;
    LoadState m_loadState = LoadState::notLoaded;
    Error m_loadError;
    std::shared_ptr<detail::LedgerGate> m_gate = std::make_shared<detail::LedgerGate>();
    quint64 m_nextGeneration = 1;
    std::chrono::milliseconds m_retryDelay = defaultRetryDelay;
};

} // namespace pw
