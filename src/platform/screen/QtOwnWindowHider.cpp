#include "QtOwnWindowHider.h"

#include "platform/x11/Xcb.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace pw {

namespace {

// Qt's own connection, so that our queries are ordered after its unmap requests.
xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The root's child that holds a window: the window manager's frame, or the window itself.
xcb_window_t topLevelAncestor(xcb_connection_t* c, xcb_window_t window)
{
    for (int depth = 0; depth < 32; ++depth) {
        x11::XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

bool onScreen(xcb_connection_t* c, xcb_window_t window)
{
    x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The tray icon lives inside the tray's panel, not over the desktop, and would not come
// back to the tray if it were hidden.
bool isOwnDesktopWindow(const QWidget* widget)
{
    return widget->isVisible() && !widget->isMinimized() && widget->windowType() != Qt::Desktop
           && !widget->inherits("QSystemTrayIconSys");
}

} // namespace

QtOwnWindowHider::QtOwnWindowHider(std::chrono::milliseconds repaintDelay, std::chrono::milliseconds unmapTimeout)
    : m_repaintDelay(repaintDelay), m_unmapTimeout(unmapTimeout)
{
}

QCoro::Task<> QtOwnWindowHider::hideOwnWindows()
{
    showOwnWindows();   // a previous capture that never finished
    xcb_connection_t* c = qtConnection();
    QList<xcb_window_t> frames;
    m_active = QApplication::activeWindow();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!isOwnDesktopWindow(widget))
            continue;
        if (c) {
            if (const xcb_window_t frame = topLevelAncestor(c, static_cast<xcb_window_t>(widget->winId())))
                frames.append(frame);
        }
        m_hidden.append(widget);
        widget->hide();
    }
    if (m_hidden.isEmpty())
        co_return;

    if (c) {
        QElapsedTimer waited;
        waited.start();
        while (!frames.isEmpty() && waited.elapsed() < m_unmapTimeout.count()) {
            frames.removeIf([c](xcb_window_t frame) { return !onScreen(c, frame); });
            if (!frames.isEmpty())
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        }
    }
    if (m_repaintDelay.count() > 0)
        co_await QCoro::sleepFor(m_repaintDelay);
}

void QtOwnWindowHider::showOwnWindows()
{
    const QList<QPointer<QWidget>> hidden = std::exchange(m_hidden, {});
    for (const QPointer<QWidget>& widget : hidden) {
        if (widget)
            widget->show();
    }
    if (const QPointer<QWidget> active = std::exchange(m_active, nullptr); active && active->isVisible())
        active->activateWindow();
}

} // namespace pw
