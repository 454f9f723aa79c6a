#pragma once

#include "model/Result.h"
#include "platform/apps/DesktopEntries.h"
#include "platform/x11/Xcb.h"
#include "services/context/ApplicationActivationNotifying.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <memory>

namespace pw::apps {

// Announces every change of the active window (the root window's _NET_ACTIVE_WINDOW) with
// the application behind it. Uses a connection of its own whose events are read when its
// socket has data, so the main thread never waits for the X server to speak.
class X11ActivationWatcher : public ApplicationActivationNotifying {
    Q_OBJECT
public:
    explicit X11ActivationWatcher(DesktopEntries& entries, QObject* parent = nullptr);
    ~X11ActivationWatcher() override;

    // Starts watching the display (empty: $DISPLAY). Fails when there is no display or no
    // window manager to maintain the active window.
    VoidResult start(const QByteArray& displayName = {});
    void stop();
    [[nodiscard]] bool isWatching() const { return m_notifier != nullptr; }

private:
    void readEvents();
    void announce(xcb_window_t window);

    DesktopEntries& m_entries;
    std::shared_ptr<x11::Connection> m_connection;
    QSocketNotifier* m_notifier = nullptr;   // child of this watcher
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    xcb_window_t m_lastWindow = XCB_WINDOW_NONE;
};

} // namespace pw::apps
