/*
 * Reads how long the session has been idle. It asks the X server's MIT-SCREEN-SAVER extension for
 * the milliseconds since the last user input and returns them as seconds, opening or reopening the
 * display connection at the start of each reading.
 */
#include "X11IdleTime.h"

#include <xcb/screensaver.h>

namespace pw {

X11IdleTime::X11IdleTime(QByteArray displayName) : m_displayName(std::move(displayName)) {}

Result<double> X11IdleTime::secondsSinceLastInput()
{
    if (VoidResult open = x11::Connection::reopenIfLost(m_connection, m_displayName); !open)
        return open.error();
    xcb_connection_t* c = m_connection->get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return Error{ErrorDomain::Platform, 5,
                     QStringLiteral("The idle time is unknown: the X server has no MIT-SCREEN-SAVER extension.")};

    xcb_generic_error_t* rawError = nullptr;
    x11::XcbPtr<xcb_screensaver_query_info_reply_t> info(
        xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, m_connection->root()), &rawError));
    x11::XcbPtr<xcb_generic_error_t> error(rawError);
    // No reply with an X error means the server refused the query; no reply and no error is
    // reported as a lost connection with code 1.
    if (!info) {
        if (error)
            return Error{ErrorDomain::Platform, 5,
                         QStringLiteral("The idle time is unknown: the X server refused (X error %1).").arg(error->error_code)};
        return Error{ErrorDomain::Platform, 1, QStringLiteral("The connection to the X display was lost.")};
    }
    // Milliseconds become fractional seconds, e.g. 2500 ms gives 2.5.
    return info->ms_since_user_input / 1000.0;
}

} // namespace pw
