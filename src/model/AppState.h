#pragma once

#include "BackupSealing.h"
#include "CreatureState.h"
#include "FolderRevealing.h"
#include "Instant.h"
#include "ReminderScheduling.h"
#include "Result.h"
#include "ScreenshotCapturing.h"
#include "Thread.h"
#include "ThreadRepository.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pw {

// What the capture panel hands over when the user saves a new thread.
struct ThreadDraft {
    QString note;
    std::optional<QString> nextAction;
    std::optional<QString> project;
    CapturedContext context;
    QList<ThreadAttachment> attachments;
    std::optional<QByteArray> screenshotData;
    std::optional<Instant> reminderDate;
};

struct AppStateOptions {
    // Whether notification calls are made at all: the notification service is only
    // reachable from an installed program.
    bool isApplicationBundle = false;
    std::shared_ptr<FolderRevealing> folderRevealer;
    std::shared_ptr<const BackupSealing> backupSealing;
    std::function<Instant()> clock = &Instant::now;
};

// The program's one store: every thread, the error message to show, and the creature's
// mood. Confined to the main thread; it is the only writer to the repository. Every
// repository call suspends the operation, so after each one a thread is found again by id
// rather than by a remembered index or the copy a view passed in.
class AppState : public QObject {
    Q_OBJECT

public:
    using Options = AppStateOptions;

    static constexpr std::chrono::milliseconds carryingDuration{260};
    static constexpr std::chrono::milliseconds celebratingDuration{280};
    // Recently Deleted keeps a thread for 30 days of 86,400 seconds.
    static constexpr double deletedRetentionSeconds = 2'592'000.0;

    AppState(std::shared_ptr<ThreadRepository> repository,
             std::shared_ptr<ScreenshotCapturing> screenshotService,
             std::shared_ptr<ReminderScheduling> reminderService,
             Options options = {},
             QObject* parent = nullptr);
    ~AppState() override;

    [[nodiscard]] const QList<Thread>& threads() const { return m_threads; }
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    [[nodiscard]] CreatureState creatureState() const { return m_creatureState; }
    // Open threads, most recently changed first (ties keep list order).
    [[nodiscard]] QList<Thread> activeThreads() const;

    // The views clear the message once shown; the shell and settings report their own failures.
    void setErrorMessage(std::optional<QString> message);
    // For moods set outside the store, such as returning after a resume.
    void setCreatureState(CreatureState state);

    [[nodiscard]] const std::shared_ptr<ScreenshotCapturing>& screenshotService() const { return m_screenshots; }

    // Reads every record, settles the mood and purges Recently Deleted; failures go to
    // errorMessage.
    QCoro::Task<> load();
    QCoro::Task<VoidResult> createThread(ThreadDraft draft);

    // Changes of one thread; only its id (and for moveToTrash its reminder) is read from the
    // value passed. Storage failures go to errorMessage and leave the list as it was.
    QCoro::Task<> complete(Thread thread);
    QCoro::Task<> archive(Thread thread);
    QCoro::Task<> restore(Thread thread);
    QCoro::Task<> moveToTrash(Thread thread);
    QCoro::Task<> deletePermanently(Thread thread);

    // The screenshot's plain bytes, or nothing when there is none or it cannot be read.
    QCoro::Task<std::optional<QByteArray>> screenshot(Thread thread);
    QCoro::Task<> revealData();
    QCoro::Task<VoidResult> eraseAll();
    void updateForInactivity(double seconds);

    QCoro::Task<VoidResult> exportBackup(QString password, QString destinationPath);
    QCoro::Task<VoidResult> importBackup(QString password, QString sourcePath);

Q_SIGNALS:
    void threadsChanged();
    void errorMessageChanged();
    void creatureStateChanged(pw::CreatureState state);

private:
    QCoro::Task<> update(QUuid id, std::function<void(Thread&)> change);
    QCoro::Task<> purgeExpiredDeletedThreads();
    QCoro::Task<> showTransientMood(CreatureState mood, std::chrono::milliseconds duration);
    void setThreads(QList<Thread> threads);
    void removeThreads(const QUuid& id);
    void refreshMood();
    [[nodiscard]] Instant now() const { return m_options.clock(); }

    std::shared_ptr<ThreadRepository> m_repository;
    std::shared_ptr<ScreenshotCapturing> m_screenshots;
    std::shared_ptr<ReminderScheduling> m_reminders;
    Options m_options;

    QList<Thread> m_threads;
    std::optional<QString> m_errorMessage;
    CreatureState m_creatureState = CreatureState::idle;
};

} // namespace pw
