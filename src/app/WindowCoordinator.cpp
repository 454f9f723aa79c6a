/*
 * Creates, places and deletes every top-level window of the program. Each window is held in a
 * QPointer slot, so a window that has been deleted reads as absent. The creature panel is placed
 * from saved settings, moved during a drag, then snapped and saved on release. Other windows open
 * beside the creature or centred under the pointer. Each window stores a placement function that
 * followFrame runs once more when the first frame margins arrive, since a window's frame is only
 * known after it is shown.
 */
#include "WindowCoordinator.h"

#include "CreaturePlacement.h"
#include "DesktopSpace.h"
#include "WindowHost.h"
#include "X11WindowState.h"

#include "model/AppState.h"
#include "services/dictation/Dictating.h"
#include "views/backpack/BackpackView.h"
#include "views/capture/CaptureView.h"
#include "views/creature/CreatureView.h"
#include "views/library/ThreadLibraryView.h"
#include "views/onboarding/OnboardingView.h"
#include "views/settings/SettingsView.h"
#include "views/theme/ScreenshotPreviewView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace pw {

namespace {

// Sizes in pixels. creatureSize is also the size restoredOrigin uses, since the frameless panel's
// frame equals its widget size.
constexpr QSize creatureSize{76, 76};
constexpr QSize backpackSize{380, 430};
constexpr QSize captureSize{500, 560};
constexpr QSize librarySize{920, 650};
constexpr QSize libraryMinimum{720, 520};
constexpr QSize settingsSize{720, 560};
constexpr QSize settingsMinimum{640, 480};
constexpr QSize screenshotSize{1000, 700};
constexpr QSize screenshotMinimum{480, 320};
constexpr QSize onboardingSize{620, 520};

// Above ordinary windows, taking focus, with a title and a close button only.
constexpr Qt::WindowFlags floatingPanel = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
    | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
// Above ordinary windows on every workspace, never taking focus, drawn only by its view.
constexpr Qt::WindowFlags creaturePanelFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
    | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
constexpr Qt::WindowFlags fixedWindow = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowCloseButtonHint;

// Returns nothing for a missing key or a value that does not convert to a number, so a half-saved
// position falls back to the dock corner.
std::optional<double> savedNumber(const QSettings& settings, const char* key)
{
    const QVariant value = settings.value(QLatin1String(key));
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return number;
}

} // namespace

WindowHost* WindowCoordinator::makeWindow(const QString& objectName, Qt::WindowFlags flags, const QString& title,
                                          QSize size)
{
    // The window is created without a parent; the slot the caller stores it in and the destructor
    // take care of deleting it.
    auto* window = new WindowHost(objectName, flags);
    window->setWindowTitle(title);
    window->resize(size);
    // Hooked up before the first show, so the first change of frame margins can repeat the
    // window's placement.
    followFrame(*window);
    return window;
}

WindowHost* WindowCoordinator::makeFixedWindow(const QString& objectName, Qt::WindowFlags flags, const QString& title,
                                               QSize size)
{
    WindowHost* window = makeWindow(objectName, flags, title, size);
    window->setFixedSize(size);
    return window;
}

WindowCoordinator::WindowCoordinator(AppState& appState, std::function<CapturedContext()> contextProvider,
                                     ReturnServices services, DictationFactory makeDictation, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_contextProvider(std::move(contextProvider))
    , m_services(services)
    , m_makeDictation(std::move(makeDictation))
{
}

WindowCoordinator::~WindowCoordinator()
{
    // The windows are top-level widgets without a parent: they go with the coordinator.
    for (QPointer<WindowHost>* slot : {&m_backpackPanel, &m_capturePanel, &m_libraryWindow, &m_onboardingWindow,
                                       &m_settingsWindow, &m_screenshotWindow, &m_creaturePanel})
        delete slot->data();
}

void WindowCoordinator::showCreature()
{
    // An existing panel is only shown again; its position and callbacks are kept.
    if (m_creaturePanel) {
        m_creaturePanel->show();
        m_creaturePanel->raise();
        return;
    }
    // Each callback holds a guarded pointer, so a click that arrives after the coordinator is
    // destroyed does nothing.
    const QPointer<WindowCoordinator> self(this);
    CreatureCallbacks callbacks;
    callbacks.showBackpack = [self] {
        if (self)
            self->showBackpack();
    };
    callbacks.showCapture = [self] {
        if (self)
            self->showCapture(self->m_contextProvider());
    };
    callbacks.dragChanged = [self](QSizeF translation) {
        if (self)
            self->dragCreature(translation);
    };
    callbacks.dragEnded = [self](QSizeF translation) {
        if (self)
            self->finishCreatureDrag(translation);
    };
    // The tray may be missing on this desktop: the creature's menu then leads everywhere.
    callbacks.showLibrary = [self] {
        if (self)
            self->showLibrary(std::nullopt);
    };
    callbacks.showSettings = [self] {
        if (self)
            self->showSettings();
    };
    callbacks.quit = [self] {
        if (self && self->m_quit)
            self->m_quit();
    };

    // The panel is frameless, translucent and shown without activation so that it never takes
    // focus. Its fixed size keeps frameSize equal to creatureSize.
    auto* panel = new WindowHost(QStringLiteral("creaturePanel"), creaturePanelFlags);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setFixedSize(creatureSize);
    panel->setContent(new CreatureView(m_appState, std::move(callbacks)));
    // The slot must be filled before placeCreature, which moves the panel through it.
    m_creaturePanel = panel;
    placeCreature();
    X11WindowState::makeStickyBeforeShow(*panel);
    panel->show();
    panel->raise();
    X11WindowState::makeStickyAfterShow(*panel);
}

void WindowCoordinator::placeCreature()
{
    const QSettings settings;
    const std::optional<QPointF> origin = CreaturePlacement::restoredOrigin(
        savedNumber(settings, creaturePositionXKey), savedNumber(settings, creaturePositionYKey),
        QSizeF(creatureSize), DesktopSpace::screens());
    // With no display at all the panel keeps Qt's default position.
    if (origin)
        DesktopSpace::current().moveTo(*m_creaturePanel, *origin, frameSize(*m_creaturePanel));
}

std::optional<QPointF> WindowCoordinator::creatureOrigin() const
{
    if (!m_creaturePanel)
        return std::nullopt;
    // Read from the actual frame, so it reflects where the window manager put the panel, not the
    // last requested origin.
    return DesktopSpace::current().frameOf(*m_creaturePanel).origin();
}

void WindowCoordinator::dragCreature(QSizeF translation)
{
    if (!m_creaturePanel)
        return;
    // The first move of a drag records the start point and closes the backpack, since the backpack
    // was placed beside the old position.
    if (!m_creatureDragOrigin) {
        m_creatureDragOrigin = creatureOrigin();
        closeBackpack();
    }
    // Every update uses the recorded start plus the total translation, so rounding in earlier
    // moves does not add up. Example: start (100, 200) with translation (30, 40) proposes (130,
    // 160), because the height component points down.
    const std::optional<QPointF> origin = CreaturePlacement::draggedOrigin(
        *m_creatureDragOrigin, translation, frameSize(*m_creaturePanel), DesktopSpace::screens());
    if (origin)
        DesktopSpace::current().moveTo(*m_creaturePanel, *origin, frameSize(*m_creaturePanel));
}

void WindowCoordinator::finishCreatureDrag(QSizeF translation)
{
    // The final translation is applied first, so the snap starts from where the pointer released
    // the creature. This also records the start if no drag change came before.
    dragCreature(translation);
    std::optional<QPointF> snapped;
    if (m_creaturePanel) {
        // creatureOrigin is non-empty here because the panel exists.
        snapped = CreaturePlacement::releasedOrigin(*creatureOrigin(), frameSize(*m_creaturePanel),
                                                    DesktopSpace::screens());
    }
    // Cleared on every path, so the next drag records a fresh start.
    m_creatureDragOrigin.reset();
    if (!snapped)
        return;
    DesktopSpace::current().moveTo(*m_creaturePanel, *snapped, frameSize(*m_creaturePanel));
    QSettings settings;
    // Only a snapped origin is saved; placeCreature reads these same keys on the next start.
    settings.setValue(QLatin1String(creaturePositionXKey), snapped->x());
    settings.setValue(QLatin1String(creaturePositionYKey), snapped->y());
}

void WindowCoordinator::showOnboarding()
{
    const QPointer<WindowCoordinator> self(this);
    auto complete = [self] {
        if (!self)
            return;
        QSettings().setValue(QLatin1String(didCompleteOnboardingKey), true);
        if (self->m_onboardingWindow)
            self->m_onboardingWindow->close();
    };
    WindowHost* window = makeFixedWindow(QStringLiteral("onboardingWindow"), fixedWindow,
                                         QStringLiteral("Welcome to Pocketwisp"), onboardingSize);
    window->setContent(new OnboardingView(std::move(complete)));
    // A second call replaces any existing onboarding window instead of reusing it, so its view
    // starts fresh.
    replace(m_onboardingWindow, window);
    centre(*window);
    present(*window);
}

void WindowCoordinator::showCapture(CapturedContext context)
{
    // An open capture panel is closed and then replaced, so a new context always gets a new view.
    if (m_capturePanel)
        m_capturePanel->close();
    const QPointer<WindowCoordinator> self(this);
    CaptureCallbacks callbacks;
    callbacks.close = [self] {
        if (self && self->m_capturePanel)
            self->m_capturePanel->close();
    };
    WindowHost* panel = makeFixedWindow(QStringLiteral("capturePanel"), floatingPanel,
                                        QStringLiteral("Hold this thread"), captureSize);
    panel->setContent(new CaptureView(m_appState, std::move(context),
                                      m_makeDictation ? m_makeDictation() : nullptr, std::move(callbacks)));
    replace(m_capturePanel, panel);
    placeBesideCreature(*panel);
    present(*panel);
}

void WindowCoordinator::showBackpack()
{
    // The backpack toggles: a visible one is closed, and a hidden or deleted one is built again
    // from scratch.
    if (m_backpackPanel && m_backpackPanel->isVisible()) {
        m_backpackPanel->close();
        return;
    }
    const QPointer<WindowCoordinator> self(this);
    BackpackCallbacks callbacks;
    callbacks.showCapture = [self] {
        if (!self)
            return;
        // The backpack closes before capture opens, so only one of the two panels sits beside the
        // creature.
        self->closeBackpack();
        self->showCapture(self->m_contextProvider());
    };
    callbacks.showLibrary = [self] {
        if (self)
            self->showLibrary(std::nullopt);
    };
    callbacks.showScreenshot = [self](QImage image, QString title) {
        if (self)
            self->showScreenshot(std::move(image), std::move(title));
    };
    callbacks.dismiss = [self] {
        if (self)
            self->closeBackpack();
    };
    WindowHost* panel = makeFixedWindow(QStringLiteral("backpackPanel"), floatingPanel,
                                        QStringLiteral("Pocketwisp\u2019s backpack"), backpackSize);
    panel->setContent(new BackpackView(m_appState, m_services, std::move(callbacks)));
    replace(m_backpackPanel, panel);
    placeBesideCreature(*panel);
    present(*panel);
}

void WindowCoordinator::closeBackpack()
{
    if (m_backpackPanel)
        m_backpackPanel->close();
}

void WindowCoordinator::showLibrary(std::optional<QUuid> selecting)
{
    // The backpack always closes, even when the library already exists. An existing library is
    // only brought forward and keeps its current selection.
    closeBackpack();
    if (m_libraryWindow) {
        present(*m_libraryWindow);
        return;
    }
    const QPointer<WindowCoordinator> self(this);
    auto showScreenshot = [self](QImage image, QString title) {
        if (self)
            self->showScreenshot(std::move(image), std::move(title));
    };
    WindowHost* window = makeWindow(QStringLiteral("libraryWindow"), Qt::Window, QStringLiteral("Threads"), librarySize);
    window->setMinimumSize(libraryMinimum);
    window->setContent(new ThreadLibraryView(m_appState, m_services, selecting, std::move(showScreenshot)));
    // Plain assignment is enough, because this path is reached only when the slot is empty.
    m_libraryWindow = window;
    centre(*window);
    present(*window);
}

void WindowCoordinator::showSettings()
{
    if (m_settingsWindow) {
        present(*m_settingsWindow);
        return;
    }
    WindowHost* window = makeWindow(QStringLiteral("settingsWindow"), Qt::Window, QStringLiteral("Pocketwisp Settings"),
                                    settingsSize);
    window->setMinimumSize(settingsMinimum);
    window->setContent(new SettingsView(m_appState));
    m_settingsWindow = window;
    // Unlike the other full windows, which are centred, settings opens beside the creature.
    placeBesideCreature(*window);
    present(*window);
}

void WindowCoordinator::showScreenshot(QImage image, QString title)
{
    // An existing preview keeps its window, and with it its size and position, and gets a new
    // view.
    if (m_screenshotWindow) {
        m_screenshotWindow->setWindowTitle(title);
        m_screenshotWindow->setContent(new ScreenshotPreviewView(std::move(image)));
        present(*m_screenshotWindow);
        return;
    }
    WindowHost* window = makeWindow(QStringLiteral("screenshotWindow"), Qt::Window, title, screenshotSize);
    window->setMinimumSize(screenshotMinimum);
    window->setContent(new ScreenshotPreviewView(std::move(image)));
    m_screenshotWindow = window;
    centre(*window);
    present(*window);
}

void WindowCoordinator::bringForward()
{
    // The creature is made sure to exist first, since the backpack is placed beside it. Then a
    // visible backpack is brought forward, or a new one is opened.
    showCreature();
    if (m_backpackPanel && m_backpackPanel->isVisible())
        present(*m_backpackPanel);
    else
        showBackpack();
}

void WindowCoordinator::placeBesideCreature(WindowHost& window)
{
    const QPointer<WindowHost> target(&window);
    // The placement is stored before positioning, so followFrame can repeat it once the real frame
    // margins are known.
    window.placement = [this, target] {
        if (target)
            placeBesideCreature(*target);
    };
    // Without the creature there is nothing to sit beside, so the window is centred. centre keeps
    // the placement stored above.
    if (!m_creaturePanel) {
        centre(window);
        return;
    }
    const DesktopSpace space = DesktopSpace::current();
    const QSizeF size = frameSize(window);
    const std::optional<QPointF> origin =
        CreaturePlacement::besideCreature(space.frameOf(*m_creaturePanel), size, DesktopSpace::screens());
    if (origin)
        space.moveTo(window, *origin, size);
    else
        centre(window);
}

void WindowCoordinator::centre(WindowHost& window)
{
    // A placement already set by placeBesideCreature is kept, so a fallback to centring still
    // repeats the beside-creature attempt later.
    if (!window.placement) {
        const QPointer<WindowHost> target(&window);
        window.placement = [this, target] {
            if (target)
                centre(*target);
        };
    }
    // The display the user works on: the one under the pointer.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // The pointer may be outside every screen, so the primary screen is the fallback. With
    // neither, the window stays where it is.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame, margins included, is centred on the screen's available area, not on its full
    // geometry.
    QRect frame(QPoint(), frameSize(window).toSize());
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void WindowCoordinator::followFrame(WindowHost& window)
{
    const QPointer<WindowHost> target(&window);
    connect(&window, &WindowHost::frameMarginsChanged, this, [this, target](QMargins margins) {
        // Windows that were already placed once, and deleted windows, are ignored.
        if (!target || !target->placement)
            return;
        // Only the first placement is corrected; later the user may have moved the window.
        const std::function<void()> place = std::exchange(target->placement, nullptr);
        // Margins equal to the known ones mean the first placement already used the right frame
        // size, so it is not repeated. The margins are stored for every later window's frameSize.
        if (margins == m_frameMargins)
            return;
        m_frameMargins = margins;
        place();
    });
}

QSizeF WindowCoordinator::frameSize(const WindowHost& window) const
{
    // A frameless window's frame is the widget itself. Other windows add the last margins any
    // window reported, which are empty until the first report.
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint))
        return QSizeF(window.size());
    return QSizeF(window.size().grownBy(m_frameMargins));
}

void WindowCoordinator::present(WindowHost& window)
{
    // show, raise and activate together bring a window forward. The creature panel uses only show
    // and raise because it never takes focus.
    window.show();
    window.raise();
    window.activateWindow();
}

void WindowCoordinator::replace(QPointer<WindowHost>& slot, WindowHost* fresh)
{
    // deleteLater lets any event the old window is still handling finish before the window goes;
    // hiding it first removes it from the screen at once.
    if (slot) {
        slot->hide();
        slot->deleteLater();
    }
    slot = fresh;
}

} // namespace pw
