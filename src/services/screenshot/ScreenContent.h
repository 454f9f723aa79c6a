#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

#include <cstdint>
#include <optional>

namespace pw {

// A display as the window system reports it. Its frame is in the desktop's global pixel
// space (top-left origin), the same space as the windows' frames and the pointer, and its
// size is the size of the picture taken of it.
struct ScreenDisplay {
    QByteArray identifier;   // the monitor's name, e.g. "DP-1"
    QRect frame;

    friend bool operator==(const ScreenDisplay&, const ScreenDisplay&) = default;
};

// An on-screen window, decorations included, and the process that owns it when known.
struct ScreenWindow {
    std::optional<std::int32_t> processID;
    QRect frame;
};

// What can be captured: displays and windows, each in the window system's order.
struct ShareableContent {
    QList<ScreenDisplay> displays;
    QList<ScreenWindow> windows;
};

} // namespace pw
