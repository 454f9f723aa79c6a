/*
 * Answers screen queries for one X display through a shared connection that connection() opens or
 * reopens before every query. Listing content pairs RandR monitors with client windows, the
 * pointer query reads root coordinates, and grabbing reads root pixels.
 */
#include "X11ScreenReader.h"

#include "ClientWindows.h"
#include "RandrMonitors.h"
#include "RootImage.h"

namespace pw {

X11ScreenReader::X11ScreenReader(QByteArray displayName) : m_displayName(std::move(displayName)) {}

Result<x11::Connection*> X11ScreenReader::connection()
{
    if (VoidResult open = x11::Connection::reopenIfLost(m_connection, m_displayName); !open)
        return open.error();
    return m_connection.get();
}

Result<ShareableContent> X11ScreenReader::shareableContent()
{
    auto c = connection();
    if (!c)
        return c.error();
    // Monitors are required, so their failure fails the listing. The window list has no failure
    // path and may be empty.
    auto displays = x11::randrMonitors(**c);
    if (!displays)
        return displays.error();
    return ShareableContent{std::move(displays.value()), x11::clientWindows(**c)};
}

std::optional<QPoint> X11ScreenReader::pointerLocation()
{
    auto c = connection();
    if (!c)
        return std::nullopt;
    xcb_connection_t* xc = (*c)->get();
    x11::XcbPtr<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(xc, xcb_query_pointer(xc, (*c)->root()), nullptr));
    // A pointer on another screen of the display gives no location, not coordinates relative to a
    // different root.
    if (!reply || !reply->same_screen)
        return std::nullopt;
    return QPoint(reply->root_x, reply->root_y);
}

Result<QImage> X11ScreenReader::grab(const QRect& area)
{
    auto c = connection();
    if (!c)
        return c.error();
    // Area validation and format checks happen inside rootImage, so errors from a bad area come
    // back from there.
    return x11::rootImage(**c, area);
}

} // namespace pw
