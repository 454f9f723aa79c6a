#include "X11Applications.h"

#include "platform/apps/AppsPlatformError.h"
#include "platform/apps/WindowApplication.h"

#include <QHash>

#include <algorithm>

namespace pw::apps {

namespace {

// Source indication of _NET_ACTIVE_WINDOW: the request comes from a pager, i.e. the user
// asked for it, so focus-stealing prevention lets it through.
constexpr std::uint32_t kSourcePager = 2;

} // namespace

X11Applications::X11Applications(DesktopEntries& entries, QByteArray displayName)
    : m_entries(entries), m_displayName(std::move(displayName))
{
}

Result<x11::Connection*> X11Applications::connection()
{
    if (VoidResult open = x11::Connection::reopenIfLost(m_connection, m_displayName); !open)
        return open.error();
    // This connection selects no events; what arrives are errors of requests without
    // replies (a window that vanished meanwhile). Nobody needs them.
    while (x11::XcbPtr<xcb_generic_event_t>{xcb_poll_for_event(m_connection->get())}) {
    }
    return m_connection.get();
}

Result<std::optional<RunningApplication>> X11Applications::frontmostApplication()
{
    auto c = connection();
    if (!c.ok())
        return c.error();
    x11::Connection& x = **c;

    const std::optional<xcb_window_t> active = x.windowProperty(x.root(), "_NET_ACTIVE_WINDOW");
    std::optional<RunningApplication> application;
    if (active && *active != XCB_WINDOW_NONE)
        application = describeWindow(x, m_entries, *active);
    if (!application) {
        if (x.hasError())
            return AppsPlatformError::connectionLost();
        if (!x.hasEwmhWindowManager())
            return AppsPlatformError::noWindowManager();
        // The window manager clears the property for a moment while it switches windows,
        // and may leave it naming a window that was just destroyed; the window holding the
        // keyboard focus tells the same story meanwhile.
        if (const auto focused = clientHoldingFocus(x))
            application = describeWindow(x, m_entries, *focused);
    }
    if (x.hasError())
        return AppsPlatformError::connectionLost();
    return application;
}

std::optional<xcb_window_t> X11Applications::clientHoldingFocus(x11::Connection& x)
{
    xcb_connection_t* c = x.get();
    x11::XcbPtr<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return std::nullopt;
    const QList<xcb_window_t> clients = x.windowList(x.root(), "_NET_CLIENT_LIST");
    // The focus may sit on a child of the client window; walk up a few levels.
    xcb_window_t window = focus->focus;
    for (int depth = 0; depth < 8 && window != XCB_WINDOW_NONE && window != x.root(); ++depth) {
        if (clients.contains(window))
            return window;
        x11::XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            break;
        window = tree->parent;
    }
    return std::nullopt;
}

Result<QList<RunningApplication>> X11Applications::runningApplications(const QString& bundleIdentifier)
{
    auto c = connection();
    if (!c.ok())
        return c.error();
    x11::Connection& x = **c;
    if (!x.hasEwmhWindowManager())
        return x.hasError() ? AppsPlatformError::connectionLost() : AppsPlatformError::noWindowManager();

    // Mapping order decides which application comes first; stacking order, which of its
    // windows ends up on top.
    const QList<xcb_window_t> clients = x.windowList(x.root(), "_NET_CLIENT_LIST");
    const QList<xcb_window_t> stacking = x.windowList(x.root(), "_NET_CLIENT_LIST_STACKING");

    QList<RunningApplication> applications;
    QHash<std::int32_t, int> byProcess;
    for (xcb_window_t window : clients) {
        const WindowHints hints = readWindowHints(x, window);
        if (!hints.exists)
            continue;
        RunningApplication application = applicationFor(hints, m_entries, window);
        if (application.bundleIdentifier != bundleIdentifier)
            continue;
        if (application.processIdentifier) {
            if (auto it = byProcess.constFind(*application.processIdentifier); it != byProcess.constEnd()) {
                applications[*it].windows.append(window);
                continue;
            }
            byProcess.insert(*application.processIdentifier, static_cast<int>(applications.size()));
        }
        applications.append(application);
    }
    if (x.hasError())
        return AppsPlatformError::connectionLost();
    for (RunningApplication& application : applications)
        std::stable_sort(application.windows.begin(), application.windows.end(),
                         [&stacking](std::uint32_t a, std::uint32_t b) { return stacking.indexOf(a) < stacking.indexOf(b); });
    return applications;
}

void X11Applications::unhide(const RunningApplication& application)
{
    auto c = connection();
    if (!c.ok())
        return;
    x11::Connection& x = **c;
    // Mapping an iconic window asks the window manager to restore it.
    for (std::uint32_t window : application.windows)
        if (isMinimised(x, window))
            xcb_map_window(x.get(), window);
    x.flush();
}

bool X11Applications::activate(const RunningApplication& application)
{
    auto c = connection();
    if (!c.ok() || application.windows.isEmpty())
        return false;
    x11::Connection& x = **c;
    // Without a window manager nobody would act on the request.
    if (!x.hasEwmhWindowManager())
        return false;

    xcb_connection_t* conn = x.get();
    QList<xcb_get_window_attributes_cookie_t> cookies;
    for (std::uint32_t window : application.windows)
        cookies.append(xcb_get_window_attributes(conn, window));
    QList<xcb_window_t> alive;
    for (int i = 0; i < cookies.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        x11::XcbPtr<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(conn, cookies[i], &error));
        std::free(error);   // NOLINT(cppcoreguidelines-no-malloc)
        if (reply)
            alive.append(application.windows.at(i));
    }
    if (alive.isEmpty())
        return false;

    const xcb_atom_t activeAtom = x.atom("_NET_ACTIVE_WINDOW");
    const xcb_window_t current = x.windowProperty(x.root(), "_NET_ACTIVE_WINDOW").value_or(XCB_WINDOW_NONE);
    // Bottom window first, so the one that was on top ends up on top with the focus.
    for (xcb_window_t window : alive) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = activeAtom;
        event.data.data32[0] = kSourcePager;
        event.data.data32[1] = XCB_CURRENT_TIME;
        event.data.data32[2] = current;
        xcb_send_event(conn, 0, x.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    x.flush();
    return !x.hasError();
}

} // namespace pw::apps
