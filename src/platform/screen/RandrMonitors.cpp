/*
 * Lists the X server's monitors through RandR. It checks that the extension is present, asks for
 * version 1.5, requests the root window's monitors and turns each into a name and a rectangle.
 * Every failure becomes a Platform error with code 2 and a readable reason.
 */
#include "RandrMonitors.h"

#include <xcb/randr.h>

namespace pw::x11 {

namespace {

Error monitorsUnavailable(const QString& why)
{
    return {ErrorDomain::Platform, 2, QStringLiteral("The screens cannot be listed: %1").arg(why)};
}

// Turns a monitor's name atom into bytes. NONE or a failed lookup gives an empty name instead of
// failing the whole listing.
QByteArray atomName(xcb_connection_t* c, xcb_atom_t atom)
{
    if (atom == XCB_ATOM_NONE)
        return {};
    XcbPtr<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply)
        return {};
    return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

} // namespace

Result<QList<ScreenDisplay>> randrMonitors(Connection& connection)
{
    xcb_connection_t* c = connection.get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (!extension || !extension->present)
        return monitorsUnavailable(QStringLiteral("the X server has no RandR extension."));

    XcbPtr<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    // The server answers with the version it supports; anything below 1.5, such as 1.4, has no
    // GetMonitors request.
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
        return monitorsUnavailable(QStringLiteral("the X server's RandR is older than version 1.5."));

    xcb_generic_error_t* rawError = nullptr;
    XcbPtr<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection.root(), 1), &rawError));
    XcbPtr<xcb_generic_error_t> error(rawError);
    if (!reply)
        return monitorsUnavailable(QStringLiteral("RandR did not answer (X error %1).").arg(error ? error->error_code : 0));

    QList<ScreenDisplay> displays;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        // Each monitor's name is looked up with its own round trip while the reply is being
        // walked.
        displays.append({atomName(c, m->name), QRect(m->x, m->y, m->width, m->height)});
    }
    return displays;
}

} // namespace pw::x11
