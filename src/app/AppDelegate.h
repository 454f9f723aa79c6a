#pragma once

#include "LiveStore.h"
#include "WindowCoordinator.h"

#include "platform/apps/DesktopEntries.h"
#include "platform/apps/DesktopUrlOpener.h"
#include "platform/apps/GioApplicationLauncher.h"
#include "platform/apps/X11ActivationWatcher.h"
#include "platform/apps/X11Applications.h"
#include "platform/idle/X11IdleTime.h"
#include "services/context/ContextCaptureService.h"
#include "services/context/ExternalContextTracker.h"
#include "services/hotkey/GlobalHotKey.h"
#include "services/resume/AttachmentService.h"
#include "services/resume/ResumeService.h"

#include <QAction>
#include <QCoroTask>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace pw {

// What a developer sees when the program runs from the build tree: the desktop knows the
// program only once it is installed with its desktop entry.
QString bareExecutableMessage();

// Answers a reminder's notification: the library opens on the thread it names. A missing
// or unreadable thread ID (null) and a missing coordinator are ignored.
void openThreadFromReminder(WindowCoordinator* coordinator, const QUuid& threadID);

// The program's one delegate: wires the live store to the desktop (tray menu, shortcut,
// activation watch, idle poll, reminder answers) and owns the window coordinator.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate(LiveStore live, DictationFactory makeDictation, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Start-up, in its fixed order; the stored threads load last.
    void applicationDidFinishLaunching();
    // Undoes what start-up set up; runs once, at the latest when the delegate goes.
    void applicationWillTerminate();

    // The tray menu's actions.
    void captureFromMenu();
    void showBackpack();
    void showLibrary();
    void showSettings();
    void quit();

    void pollInactivity();
    // Another start of the program asked this one to come forward.
    void bringForward();

    [[nodiscard]] AppState& appState() { return *m_live.state; }
    [[nodiscard]] WindowCoordinator* coordinator() const { return m_coordinator.get(); }
    [[nodiscard]] const CapturedContext& lastExternalContext() const { return m_tracker.lastExternalContext(); }

Q_SIGNALS:
    // The first load of the stored threads (and onboarding, when due) is done.
    void launched();

private:
    QCoro::Task<> loadStore();
    void buildStatusMenu();
    void registerHotKey(bool reportFailure);
    void captureFromHotKey();

    LiveStore m_live;
    DictationFactory m_makeDictation;

    apps::DesktopEntries m_entries;
    apps::X11Applications m_applications{m_entries};
    ContextCaptureService m_contextCapture{m_applications};
    ExternalContextTracker m_tracker{m_contextCapture};
    std::unique_ptr<GlobalHotKey> m_hotKey;
    apps::X11ActivationWatcher m_activationWatcher{m_entries};
    apps::GioApplicationLauncher m_launcher;
    apps::DesktopUrlOpener m_urlOpener;
    AttachmentService m_attachments{m_urlOpener};
    ResumeService m_resume{m_applications, m_launcher, m_attachments};
    X11IdleTime m_idleTime;

    std::unique_ptr<WindowCoordinator> m_coordinator;
    std::unique_ptr<QMenu> m_statusMenu;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    QAction* m_settingsAction = nullptr;
    QAction* m_quitAction = nullptr;
    QTimer m_inactivityTimer;
    QMetaObject::Connection m_hotKeyObserver;
    QMetaObject::Connection m_reminderObserver;
    bool m_launched = false;
    bool m_terminated = false;
};

} // namespace pw
