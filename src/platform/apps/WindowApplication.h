#pragma once

#include "platform/apps/DesktopEntries.h"
#include "platform/apps/WindowHints.h"
#include "services/context/RunningApplication.h"

#include <optional>

namespace pw::apps {

// The application behind one window, named after its desktop entry when one matches and
// after its WM_CLASS class otherwise.
RunningApplication applicationFor(const WindowHints& hints, DesktopEntries& entries, xcb_window_t window);

// Same, reading the window first; nothing when the window is gone.
std::optional<RunningApplication> describeWindow(x11::Connection& connection, DesktopEntries& entries, xcb_window_t window);

} // namespace pw::apps
