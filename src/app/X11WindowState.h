#pragma once

class QWidget;

namespace pw::X11WindowState {

// Keeps a top-level window on every workspace and out of task bars and pagers: the EWMH
// properties are set before the window is first mapped, and asked of the window manager
// again once it is shown. Does nothing off X11.
void makeStickyBeforeShow(QWidget& window);
void makeStickyAfterShow(QWidget& window);

} // namespace pw::X11WindowState
