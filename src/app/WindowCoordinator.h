#pragma once

#include "WindowHost.h"

#include "model/Thread.h"
#include "services/dictation/Dictating.h"
#include "views/common/ReturnServices.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pw {

class AppState;

// Makes the dictation service for one capture panel; may return nothing, the panel then
// offers no dictation.
using DictationFactory = std::function<std::unique_ptr<Dictating>()>;

// Owns every panel and window of the program: builds each on request, hosts its view,
// places it, and reuses or replaces it. Keeps the creature on screen and remembers where
// the user dragged it. Main thread only.
class WindowCoordinator : public QObject {
    Q_OBJECT
public:
    // Settings keys of the creature's origin after the last drag (placement space, y up).
    static constexpr const char* creaturePositionXKey = "creaturePositionX";
    static constexpr const char* creaturePositionYKey = "creaturePositionY";
    static constexpr const char* didCompleteOnboardingKey = "didCompleteOnboarding";

    WindowCoordinator(AppState& appState, std::function<CapturedContext()> contextProvider, ReturnServices services,
                      DictationFactory makeDictation, QObject* parent = nullptr);
    ~WindowCoordinator() override;

    // What the creature's context menu offers for quitting (the tray may be missing).
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }

    void showCreature();
    void showOnboarding();
    void showCapture(CapturedContext context);
    // A toggle: closes an open backpack, else opens a new one.
    void showBackpack();
    // The selection applies only to a window built now; an open one keeps its own.
    void showLibrary(std::optional<QUuid> selecting);
    void showSettings();
    void showScreenshot(QImage image, QString title);
    // A second start of the program asked this one to come forward.
    void bringForward();

    // A drag of the creature: total pointer translation since it began, height downward.
    void dragCreature(QSizeF translation);
    void finishCreatureDrag(QSizeF translation);
    [[nodiscard]] bool isDraggingCreature() const { return m_creatureDragOrigin.has_value(); }

    // The panels and windows as they stand (null until first built).
    [[nodiscard]] WindowHost* creaturePanel() const { return m_creaturePanel; }
    [[nodiscard]] WindowHost* backpackPanel() const { return m_backpackPanel; }
    [[nodiscard]] WindowHost* capturePanel() const { return m_capturePanel; }
    [[nodiscard]] WindowHost* libraryWindow() const { return m_libraryWindow; }
    [[nodiscard]] WindowHost* onboardingWindow() const { return m_onboardingWindow; }
    [[nodiscard]] WindowHost* settingsWindow() const { return m_settingsWindow; }
    [[nodiscard]] WindowHost* screenshotWindow() const { return m_screenshotWindow; }

    // The creature's origin in the placement space.
    [[nodiscard]] std::optional<QPointF> creatureOrigin() const;

private:
    WindowHost* makeWindow(const QString& objectName, Qt::WindowFlags flags, const QString& title, QSize size);
    WindowHost* makeFixedWindow(const QString& objectName, Qt::WindowFlags flags, const QString& title, QSize size);
    void closeBackpack();
    void placeCreature();
    void placeBesideCreature(WindowHost& window);
    void centre(WindowHost& window);
    // A decorated window: placed again once the window manager's decorations are known.
    void followFrame(WindowHost& window);
    // The size of the window's frame as the window manager will draw it.
    [[nodiscard]] QSizeF frameSize(const WindowHost& window) const;
    static void present(WindowHost& window);
    // Replaces a held panel or window; the old one goes once the current event is done,
    // since the call may come from inside one of its own views.
    static void replace(QPointer<WindowHost>& slot, WindowHost* fresh);

    AppState& m_appState;
    std::function<CapturedContext()> m_contextProvider;
    ReturnServices m_services;
    DictationFactory m_makeDictation;
    std::function<void()> m_quit;

    QPointer<WindowHost> m_creaturePanel;
    QPointer<WindowHost> m_backpackPanel;
    QPointer<WindowHost> m_capturePanel;
    QPointer<WindowHost> m_libraryWindow;
    QPointer<WindowHost> m_onboardingWindow;
    QPointer<WindowHost> m_settingsWindow;
    QPointer<WindowHost> m_screenshotWindow;
    std::optional<QPointF> m_creatureDragOrigin;
    // The decorations the window manager puts around titled windows, learned from the first.
    QMargins m_frameMargins;
};

} // namespace pw
