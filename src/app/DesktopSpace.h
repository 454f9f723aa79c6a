#pragma once

#include "DesktopGeometry.h"

#include <QList>
#include <QRect>

class QWidget;

namespace pw {

// The one place where Qt's screen and window geometry (top-left origin, y down) meets the
// placement space (lower-left corner of the primary display, y up).
class DesktopSpace {
public:
    // primaryBottom: the primary display's bottom edge in Qt's coordinates (y of the first
    // row below it), which becomes y = 0.
    explicit DesktopSpace(int primaryBottom) : m_primaryBottom(primaryBottom) {}

    // The space of the running desktop; y = 0 at the bottom of the primary screen (none: 0).
    static DesktopSpace current();
    // Every screen in Qt's order; the visible frame is the available geometry, which on X11
    // follows the window manager's work area (panels and docks left out).
    static QList<DesktopScreen> screens();

    [[nodiscard]] DesktopRect fromQt(const QRect& rect) const;
    [[nodiscard]] QRect toQt(const DesktopRect& rect) const;
    // Qt's top-left position for a window of this size whose lower-left corner is at origin.
    [[nodiscard]] QPoint topLeftFor(QPointF origin, QSizeF size) const;

    // A top-level widget's frame (decorations included once it is shown).
    [[nodiscard]] DesktopRect frameOf(const QWidget& window) const;
    // Moves a top-level widget so that its frame, of the given size, has its lower-left
    // corner at origin. (Before a window is first shown Qt does not know its frame.)
    void moveTo(QWidget& window, QPointF origin, QSizeF frameSize) const;

private:
    int m_primaryBottom;
};

} // namespace pw
