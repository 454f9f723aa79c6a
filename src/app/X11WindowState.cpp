/*
 * Keeps a Qt top-level window on every workspace and out of task bars and pagers under X11, using
 * EWMH on Qt's own XCB connection. Before the first map it writes the _NET_WM_STATE and
 * _NET_WM_DESKTOP properties on the window directly. Once the window is shown, EWMH expects these
 * changes as client messages to the root window, so the same requests are sent that way. Without
 * an X11 connection both steps return at once.
 */
#include "X11WindowState.h"

#include "platform/x11/Xcb.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstring>

namespace pw::X11WindowState {

namespace {

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
// _NET_WM_STATE client messages: 1 adds the states, source 2 is a pager-like request.
constexpr std::uint32_t stateAdd = 1;
constexpr std::uint32_t sourcePager = 2;

// Null without an application or off X11, where the native interface is missing.
xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// A blocking round trip that creates the atom if it is missing, or yields XCB_ATOM_NONE on
// failure.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const x11::XcbPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

void sendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, const std::array<std::uint32_t, 5>& data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (std::size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    // These masks make the window manager receive the message.
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

void makeStickyBeforeShow(QWidget& window)
{
    xcb_connection_t* c = qtConnection();
    if (!c)
        return;
    // winId creates the native window if it does not exist yet, so this works before the first
    // show.
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t states[] = {atom(c, "_NET_WM_STATE_STICKY"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Qt adds its own states (above) to this list when it maps the window.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 3, states);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(c);
}

void makeStickyAfterShow(QWidget& window)
{
    xcb_connection_t* c = qtConnection();
    // An unmapped window is skipped, since these messages act only on shown windows.
    if (!c || !window.isVisible())
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    sendToRoot(c, id, atom(c, "_NET_WM_DESKTOP"), {allDesktops, sourcePager, 0, 0, 0});
    sendToRoot(c, id, state, {stateAdd, atom(c, "_NET_WM_STATE_STICKY"), 0, sourcePager, 0});
    // One message carries two states, in its second and third words.
    sendToRoot(c, id, state, {stateAdd, atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER"),
                              sourcePager, 0});
    xcb_flush(c);
}

} // namespace pw::X11WindowState
