/*
 * Runs the program's start-up and shut-down: builds the window coordinator, tray menu, global
 * shortcut, idle poll and reminder link, then loads the stored threads and emits launched.
 * applicationDidFinishLaunching and applicationWillTerminate each run their body at most once,
 * guarded by m_launched and m_terminated, and termination only undoes what a launch set up.
 * Callbacks handed to other objects hold a QPointer to the delegate and do nothing once it is
 * gone; the menu slots check for the coordinator before using it.
 */
#include "AppDelegate.h"

#include "WindowHost.h"

#include "model/AppState.h"
#include "platform/hotkey/LinuxGlobalHotKey.h"
#include "services/bundle/AppBundleEnvironment.h"
#include "services/hotkey/HotKeyChoice.h"
#include "services/hotkey/HotKeyNotifier.h"
#include "services/reminders/ReminderService.h"
#include "views/theme/SymbolIcons.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSystemTrayIcon>

#include <chrono>

namespace pw {

namespace {

// Idle time is read once a minute; appState decides what the idle seconds mean.
constexpr std::chrono::seconds inactivityPollInterval{60};

} // namespace

QString bareExecutableMessage()
{
    return QStringLiteral(
        "Pocketwisp is running from its build folder, where the desktop does not know it: reminders and "
        "notifications stay off. Install it (cmake --install build --prefix ~/.local) and start the installed "
        "pocketwisp.");
}

void openThreadFromReminder(WindowCoordinator* coordinator, const QUuid& threadID)
{
    if (threadID.isNull() || !coordinator)
        return;
    coordinator->showLibrary(threadID);
}

AppDelegate::AppDelegate(LiveStore live, DictationFactory makeDictation, QObject* parent)
    : QObject(parent)
    , m_live(std::move(live))
    , m_makeDictation(std::move(makeDictation))
    , m_hotKey(makeLinuxGlobalHotKey())
{
    // Set up here but started only at launch, so a delegate that never launches never polls.
    m_inactivityTimer.setInterval(inactivityPollInterval);
    connect(&m_inactivityTimer, &QTimer::timeout, this, &AppDelegate::pollInactivity);
}

AppDelegate::~AppDelegate()
{
    // Does nothing when the delegate never launched or already terminated, so an earlier explicit
    // call is not repeated.
    applicationWillTerminate();
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;

    // Whatever was in front when the program started is where a first capture comes from.
    m_tracker.refreshFromFrontmost();

    // The callbacks below may run after the delegate is destroyed; through this pointer the
    // context provider then returns an empty context and the quit action does nothing.
    const QPointer<AppDelegate> self(this);
    auto contextProvider = [self] { return self ? self->m_tracker.contextForCapture() : CapturedContext::empty(); };
    m_coordinator = std::make_unique<WindowCoordinator>(appState(), std::move(contextProvider),
                                                        ReturnServices{&m_resume, &m_attachments}, m_makeDictation);
    m_coordinator->setQuitAction([self] {
        if (self)
            self->quit();
    });
    m_coordinator->showCreature();

    buildStatusMenu();

    // Reminder answers are connected only for an installed program; from the build tree the user
    // is told why they are off instead.
    if (AppBundleEnvironment::isApplicationBundle()) {
        m_reminderObserver = connect(m_live.reminders, &ReminderService::threadRequested, this,
                                     [this](QUuid threadID) { openThreadFromReminder(m_coordinator.get(), threadID); });
    } else {
        appState().setErrorMessage(bareExecutableMessage());
    }

    m_inactivityTimer.start();

    // true on the first registration, so a failure shows as an error message; re-registration
    // after a shortcut change (below) passes false and fails without a message.
    registerHotKey(true);
    // A layout change can leave the key at a place another program holds: say so rather than
    // leave a shortcut that silently does nothing.
    m_hotKey->setLostHandler([self = QPointer<AppDelegate>(this)](const Error& error) {
        if (self)
            self->appState().setErrorMessage(error.errorDescription());
    });
    m_hotKeyObserver = connect(&HotKeyNotifier::instance(), &HotKeyNotifier::pocketwispHotKeyChanged, this,
                               [this] { registerHotKey(false); });

    // Without a window manager there is no active window to follow; captures then read the
    // frontmost application when they start.
    if (m_activationWatcher.start().ok())
        m_tracker.observe(m_activationWatcher);

    // The returned task is not awaited: start-up returns at the coroutine's first suspension and
    // the rest finishes later, ending with launched().
    loadStore();
}

QCoro::Task<> AppDelegate::loadStore()
{
    const QPointer<AppDelegate> self(this);
    // Reminders start before the threads load. After each suspension the delegate may have been
    // destroyed, so self is checked before members are touched again.
    co_await m_live.reminders->start();
    if (!self)
        co_return;
    co_await appState().load();
    if (!self)
        co_return;
    // Onboarding shows until the stored flag is true; a missing setting reads as false.
    if (!QSettings().value(QLatin1String(WindowCoordinator::didCompleteOnboardingKey)).toBool() && m_coordinator)
        m_coordinator->showOnboarding();
    Q_EMIT launched();
}

void AppDelegate::buildStatusMenu()
{
    m_statusMenu = std::make_unique<QMenu>();
    m_statusMenu->setObjectName(QStringLiteral("statusMenu"));
    // Each item carries an object name and calls the given member function on this delegate when
    // triggered.
    auto addItem = [this](const QString& title, const QString& objectName, void (AppDelegate::*action)()) {
        QAction* item = m_statusMenu->addAction(title);
        item->setObjectName(objectName);
        connect(item, &QAction::triggered, this, action);
        return item;
    };
    addItem(QStringLiteral("Capture Thread\u2026"), QStringLiteral("captureThreadItem"), &AppDelegate::captureFromMenu);
    addItem(QStringLiteral("Open Backpack"), QStringLiteral("openBackpackItem"), &AppDelegate::showBackpack);
    addItem(QStringLiteral("All Threads"), QStringLiteral("allThreadsItem"), &AppDelegate::showLibrary);
    m_statusMenu->addSeparator();
    m_settingsAction = addItem(QStringLiteral("Settings\u2026"), QStringLiteral("settingsItem"), &AppDelegate::showSettings);
    m_settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_quitAction = addItem(QStringLiteral("Quit Pocketwisp"), QStringLiteral("quitItem"), &AppDelegate::quit);
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // A closed menu takes no keys: the two shortcuts also live on the creature, which is
    // always shown, and answer in whichever Pocketwisp window has the focus.
    for (QAction* action : {m_settingsAction, m_quitAction}) {
        action->setShortcutContext(Qt::ApplicationShortcut);
        // The creature panel exists only once the coordinator is built, which launch does before
        // building the menu.
        if (m_coordinator && m_coordinator->creaturePanel())
            m_coordinator->creaturePanel()->addAction(action);
    }

    m_statusItem = std::make_unique<QSystemTrayIcon>(symbolIcon(QStringLiteral("backpack")));
    m_statusItem->setObjectName(QStringLiteral("statusItem"));
    m_statusItem->setToolTip(QStringLiteral("Pocketwisp"));
    m_statusItem->setContextMenu(m_statusMenu.get());
    // A click on the icon itself (where the tray tells clicks from menu requests) opens the menu too.
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click with a known icon position opens the menu there; other activation
        // reasons are left to the tray's context menu.
        if (reason == QSystemTrayIcon::Trigger && m_statusItem->geometry().isValid())
            m_statusMenu->popup(m_statusItem->geometry().bottomLeft());
    });
    m_statusItem->show();
}

void AppDelegate::registerHotKey(bool reportFailure)
{
    const QPointer<AppDelegate> self(this);
    const VoidResult registered = m_hotKey->registerHotKey(savedHotKeyChoice(), [self] {
        if (self)
            self->captureFromHotKey();
    });
    if (!registered && reportFailure)
        appState().setErrorMessage(registered.error().errorDescription());
}

void AppDelegate::captureFromHotKey()
{
    // The shortcut and the menu item open the same capture with the tracked context.
    captureFromMenu();
}

void AppDelegate::captureFromMenu()
{
    if (!m_coordinator)
        return;
    m_coordinator->showCapture(m_tracker.contextForCapture());
}

void AppDelegate::showBackpack()
{
    if (m_coordinator)
        m_coordinator->showBackpack();
}

void AppDelegate::showLibrary()
{
    if (m_coordinator)
        m_coordinator->showLibrary(std::nullopt);
}

void AppDelegate::showSettings()
{
    if (m_coordinator)
        m_coordinator->showSettings();
}

void AppDelegate::quit()
{
    QCoreApplication::quit();
}

void AppDelegate::bringForward()
{
    if (m_coordinator)
        m_coordinator->bringForward();
}

void AppDelegate::pollInactivity()
{
    // A failed reading is skipped until the next poll.
    const Result<double> idle = m_idleTime.secondsSinceLastInput();
    if (idle)
        appState().updateForInactivity(idle.value());
}

void AppDelegate::applicationWillTerminate()
{
    // Nothing to undo before launch; the flag keeps a second call, such as the destructor's, from
    // repeating this.
    if (!m_launched || m_terminated)
        return;
    m_terminated = true;
    m_inactivityTimer.stop();
    disconnect(m_hotKeyObserver);
    // The watcher stops before its connections to the tracker are cut, then the hot key is
    // released and the reminder link dropped.
    m_activationWatcher.stop();
    m_activationWatcher.disconnect(&m_tracker);
    m_hotKey->unregister();
    disconnect(m_reminderObserver);
}

} // namespace pw
