#include "ClientWindows.h"

#include <algorithm>
#include <array>

namespace pw::x11 {

namespace {

using Extents = std::array<std::uint32_t, 4>;   // left, right, top, bottom

// Every request for one window is sent before any reply is read, so listing many windows
// costs one round trip rather than one per property.
struct WindowQueries {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t pid;
    xcb_get_property_cookie_t frameExtents;
    xcb_get_property_cookie_t clientShadow;
};

xcb_get_property_cookie_t cardinals(Connection& connection, xcb_window_t window, const char* name, std::uint32_t count)
{
    return xcb_get_property(connection.get(), 0, window, connection.atom(name), XCB_ATOM_CARDINAL, 0, count);
}

std::optional<Extents> extentsReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16)
        return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return Extents{v[0], v[1], v[2], v[3]};
}

std::optional<std::int32_t> pidReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    const auto pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    if (pid == 0 || pid > 0x7fffffffu)
        return std::nullopt;
    return static_cast<std::int32_t>(pid);
}

// Windows are viewable only when they and all their ancestors are mapped: a minimized or
// withdrawn client, or one on another workspace, is not on screen.
std::optional<ScreenWindow> windowReply(xcb_connection_t* c, const WindowQueries& q, bool skipOverrideRedirect)
{
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, q.attributes, nullptr));
    XcbPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, q.geometry, nullptr));
    XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, q.origin, nullptr));
    const std::optional<std::int32_t> pid = pidReply(c, q.pid);
    const std::optional<Extents> decorations = extentsReply(c, q.frameExtents);
    const std::optional<Extents> shadow = extentsReply(c, q.clientShadow);

    if (!attributes || !geometry || !origin)
        return std::nullopt;   // the window went away meanwhile
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        return std::nullopt;
    if (skipOverrideRedirect && attributes->override_redirect)
        return std::nullopt;   // menus, tooltips, notifications

    // Decorations drawn by the window manager surround the client; shadows drawn by the
    // client itself (_GTK_FRAME_EXTENTS) lie inside it and are not part of what the user sees.
    std::int64_t left = origin->dst_x, top = origin->dst_y;
    std::int64_t width = geometry->width, height = geometry->height;
    if (shadow) {
        left += (*shadow)[0];
        top += (*shadow)[2];
        width -= std::int64_t((*shadow)[0]) + (*shadow)[1];
        height -= std::int64_t((*shadow)[2]) + (*shadow)[3];
    }
    if (decorations) {
        left -= (*decorations)[0];
        top -= (*decorations)[2];
        width += std::int64_t((*decorations)[0]) + (*decorations)[1];
        height += std::int64_t((*decorations)[2]) + (*decorations)[3];
    }
    const auto clamp = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -0x40000000, 0x40000000)); };
    return ScreenWindow{pid, QRect(clamp(left), clamp(top), clamp(width), clamp(height))};
}

QList<xcb_window_t> rootChildren(Connection& connection)
{
    xcb_connection_t* c = connection.get();
    QList<xcb_window_t> result;
    XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, connection.root()), nullptr));
    if (!tree)
        return result;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Bottom-most first; the topmost window comes first in the result.
    for (int i = count - 1; i >= 0; --i)
        result.append(children[i]);
    return result;
}

} // namespace

QList<ScreenWindow> clientWindows(Connection& connection)
{
    xcb_connection_t* c = connection.get();
    const bool managed = connection.hasEwmhWindowManager();
    const QList<xcb_window_t> windows = managed ? connection.windowList(connection.root(), "_NET_CLIENT_LIST")
                                                : rootChildren(connection);

    // Intern the atoms once before the pipelined requests.
    connection.atom("_NET_WM_PID");
    connection.atom("_NET_FRAME_EXTENTS");
    connection.atom("_GTK_FRAME_EXTENTS");

    QList<WindowQueries> queries;
    queries.reserve(windows.size());
    for (const xcb_window_t w : windows) {
        queries.append({w,
                        xcb_get_window_attributes(c, w),
                        xcb_get_geometry(c, w),
                        xcb_translate_coordinates(c, w, connection.root(), 0, 0),
                        cardinals(connection, w, "_NET_WM_PID", 1),
                        cardinals(connection, w, "_NET_FRAME_EXTENTS", 4),
                        cardinals(connection, w, "_GTK_FRAME_EXTENTS", 4)});
    }

    QList<ScreenWindow> result;
    for (const WindowQueries& q : queries) {
        if (auto window = windowReply(c, q, !managed))
            result.append(*window);
    }
    return result;
}

} // namespace pw::x11
