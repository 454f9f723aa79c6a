#include "X11ActivationWatcher.h"

#include "platform/apps/AppsPlatformError.h"
#include "platform/apps/WindowApplication.h"

namespace pw::apps {

X11ActivationWatcher::X11ActivationWatcher(DesktopEntries& entries, QObject* parent)
    : ApplicationActivationNotifying(parent), m_entries(entries)
{
}

X11ActivationWatcher::~X11ActivationWatcher()
{
    stop();
}

VoidResult X11ActivationWatcher::start(const QByteArray& displayName)
{
    stop();
    auto opened = x11::Connection::open(displayName);
    if (!opened.ok())
        return opened.error();
    auto connection = std::move(opened.value());
    if (!connection->hasEwmhWindowManager())
        return AppsPlatformError::noWindowManager();

    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection->get(), connection->root(), XCB_CW_EVENT_MASK, &mask);
    m_activeAtom = connection->atom("_NET_ACTIVE_WINDOW");
    // What is active now is no news; only later changes are announced.
    m_lastWindow = connection->windowProperty(connection->root(), "_NET_ACTIVE_WINDOW").value_or(XCB_WINDOW_NONE);
    connection->flush();
    if (connection->hasError())
        return AppsPlatformError::connectionLost();

    m_connection = std::move(connection);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection->get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11ActivationWatcher::readEvents);
    // Replies read while starting may have queued events already.
    readEvents();
    return {};
}

void X11ActivationWatcher::stop()
{
    if (m_notifier) {
        // stop() may run inside the notifier's own signal: delete it later.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_connection.reset();
    m_lastWindow = XCB_WINDOW_NONE;
}

void X11ActivationWatcher::readEvents()
{
    if (!m_connection)
        return;
    xcb_connection_t* c = m_connection->get();
    // Reading the new window's properties can pull further events off the socket into
    // xcb's queue, where the notifier would never see them: loop until nothing is left.
    for (;;) {
        bool activeChanged = false;
        while (x11::XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (notify->window == m_connection->root() && notify->atom == m_activeAtom)
                activeChanged = true;
        }
        if (m_connection->hasError()) {
            // The display is gone; a notifier on a dead socket would fire forever.
            stop();
            return;
        }
        if (!activeChanged)
            return;
        const xcb_window_t window =
            m_connection->windowProperty(m_connection->root(), "_NET_ACTIVE_WINDOW").value_or(XCB_WINDOW_NONE);
        // The window manager sets the property to None for a moment on every switch: the
        // switch is announced once the new window is known.
        if (window != XCB_WINDOW_NONE && window != m_lastWindow) {
            m_lastWindow = window;
            announce(window);
            if (!m_connection)
                return;   // a receiver stopped the watch
        }
    }
}

void X11ActivationWatcher::announce(xcb_window_t window)
{
    Q_EMIT applicationActivated(describeWindow(*m_connection, m_entries, window));
}

} // namespace pw::apps
