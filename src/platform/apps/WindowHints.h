#pragma once

#include "platform/x11/Xcb.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace pw::apps {

// What a top-level window says about the application that owns it.
struct WindowHints {
    bool exists = false;                    // false when the window is gone
    std::optional<std::int32_t> processIdentifier;
    QString wmInstance;                     // WM_CLASS, first string
    QString wmClass;                        // WM_CLASS, second string
    QString gtkApplicationId;               // _GTK_APPLICATION_ID
    QString kdeDesktopFile;                 // _KDE_NET_WM_DESKTOP_FILE
    std::optional<QString> title;           // _NET_WM_NAME, else WM_NAME
};

// Reads every hint in one round trip.
WindowHints readWindowHints(x11::Connection& connection, xcb_window_t window);

// True when the window manager shows the window minimised.
bool isMinimised(x11::Connection& connection, xcb_window_t window);

} // namespace pw::apps
