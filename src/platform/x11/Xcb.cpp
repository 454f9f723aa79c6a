/*
 * Wraps one xcb connection together with its chosen screen and an atom cache, and reads window
 * properties through it. open() connects to the named display or $DISPLAY and steps to the screen
 * the display name selects. Each property reader interns the atom, fetches the property in one
 * round trip, and checks its type and format before reading the value.
 */
#include "Xcb.h"

#include <cstring>

namespace pw::x11 {

VoidResult Connection::reopenIfLost(std::shared_ptr<Connection>& connection, const QByteArray& displayName)
{
    if (connection && !connection->hasError())
        return {};
    // Drops this holder's reference to the broken connection; if reopening fails, the pointer
    // stays empty.
    connection.reset();
    auto opened = open(displayName);
    if (!opened)
        return opened.error();
    connection = std::move(opened.value());
    return {};
}

Result<std::shared_ptr<Connection>> Connection::open(const QByteArray& displayName)
{
    const QByteArray name = displayName.isEmpty() ? qgetenv("DISPLAY") : displayName;
    if (name.isEmpty())
        return Error{ErrorDomain::Platform, 1, QStringLiteral("No X display is available (DISPLAY is not set).")};
    int screenNumber = 0;
    // xcb_connect hands back a connection object even on failure, so the error path still
    // disconnects it; it also sets the screen number from the name, e.g. 1 for ":0.1".
    xcb_connection_t* c = xcb_connect(name.constData(), &screenNumber);
    if (const int err = xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return Error{ErrorDomain::Platform, 1,
                     QStringLiteral("Could not connect to the X display %1 (xcb error %2).").arg(QString::fromLocal8Bit(name)).arg(err)};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps the roots iterator to that screen; running out first means the display has no such
    // screen.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(c);
        return Error{ErrorDomain::Platform, 1, QStringLiteral("The X display has no screen %1.").arg(screenNumber)};
    }
    return std::shared_ptr<Connection>(new Connection(c, it.data));   // NOLINT: private constructor
}

Connection::~Connection()
{
    xcb_disconnect(m_connection);
}

xcb_atom_t Connection::atom(const char* name)
{
    const QByteArray key(name);
    if (auto it = m_atoms.constFind(key); it != m_atoms.constEnd())
        return *it;
    // only_if_exists is 0, so the server creates the atom when the name is new.
    auto cookie = xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    // XCB_ATOM_NONE is never cached, so a failed lookup is tried again on the next call.
    if (a != XCB_ATOM_NONE)
        m_atoms.insert(key, a);
    return a;
}

XcbPtr<xcb_get_property_reply_t> Connection::property(xcb_window_t window, xcb_atom_t prop, xcb_atom_t type, std::uint32_t longLength)
{
    // Reads from offset 0 without deleting the property; longLength counts 32-bit units.
    auto cookie = xcb_get_property(m_connection, 0, window, prop, type, 0, longLength);
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    // A reply of type NONE means the window has no such property.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return nullptr;
    return reply;
}

std::optional<std::uint32_t> Connection::cardinal(xcb_window_t window, const char* name)
{
    auto reply = property(window, atom(name), XCB_ATOM_CARDINAL, 1);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

std::optional<xcb_window_t> Connection::windowProperty(xcb_window_t window, const char* name)
{
    auto reply = property(window, atom(name), XCB_ATOM_WINDOW, 1);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

QList<xcb_window_t> Connection::windowList(xcb_window_t window, const char* name)
{
    QList<xcb_window_t> result;
    auto reply = property(window, atom(name), XCB_ATOM_WINDOW, 1u << 16);
    if (!reply || reply->format != 32)
        return result;
    const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, four per 32-bit window id.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(values[i]);
    return result;
}

std::optional<QByteArray> Connection::bytes(xcb_window_t window, const char* name)
{
    auto reply = property(window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 1u << 16);
    if (!reply || reply->format != 8)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

bool Connection::hasEwmhWindowManager()
{
    auto check = windowProperty(root(), "_NET_SUPPORTING_WM_CHECK");
    if (!check || *check == XCB_WINDOW_NONE)
        return false;
    // A running manager's check window names itself in the same property; a root property left
    // behind by a manager that has quit fails this test.
    auto self = windowProperty(*check, "_NET_SUPPORTING_WM_CHECK");
    return self && *self == *check;
}

} // namespace pw::x11
