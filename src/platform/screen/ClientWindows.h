#pragma once

#include "platform/x11/Xcb.h"
#include "services/screenshot/ScreenContent.h"

namespace pw::x11 {

// The application windows on screen, each with the frame it covers in root coordinates
// (window-manager decorations included, client-side shadows left out) and the process
// named by its _NET_WM_PID. Under an EWMH window manager these are the managed clients in
// _NET_CLIENT_LIST order; without one, the mapped top-level windows in stacking order.
QList<ScreenWindow> clientWindows(Connection& connection);

} // namespace pw::x11
