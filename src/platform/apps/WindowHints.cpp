/*
 * Reads the properties that identify the application behind a top-level window, and tells whether
 * the window is minimised. readWindowHints sends all six property requests before waiting for any
 * reply. It decodes text through valueBytes, and uses _NET_WM_NAME as the title, else WM_NAME
 * decoded by legacyText. isMinimised checks ICCCM WM_STATE first, then the EWMH hidden state.
 */
#include "WindowHints.h"

#include <QStringDecoder>

#include <array>

namespace pw::apps {

namespace {

using PropertyReply = x11::XcbPtr<xcb_get_property_reply_t>;

// Returns empty for a missing reply, an unset property (type None) or a format other than 8-bit,
// so 32-bit data is never read as text.
QByteArray valueBytes(const PropertyReply& reply)
{
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// Legacy titles are Latin-1 by the book but UTF-8 in practice.
QString legacyText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Latin-1 is used only when the bytes are not valid UTF-8; it decodes any byte sequence.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

WindowHints readWindowHints(x11::Connection& connection, xcb_window_t window)
{
    enum { Pid, Class, GtkId, KdeFile, NetName, Name, Count };
    const std::array<const char*, Count> names{"_NET_WM_PID", "WM_CLASS", "_GTK_APPLICATION_ID",
                                                "_KDE_NET_WM_DESKTOP_FILE", "_NET_WM_NAME", "WM_NAME"};
    xcb_connection_t* c = connection.get();
    std::array<xcb_get_property_cookie_t, Count> cookies{};
    // All requests go out before any reply is awaited, so the six properties cost one round trip;
    // each reads at most 1024 32-bit units.
    for (int i = 0; i < Count; ++i)
        cookies[i] = xcb_get_property(c, 0, window, connection.atom(names[i]), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);

    std::array<PropertyReply, Count> replies;
    bool gone = false;
    for (int i = 0; i < Count; ++i) {
        xcb_generic_error_t* error = nullptr;
        replies[i].reset(xcb_get_property_reply(c, cookies[i], &error));
        // An error on any request, such as one for a window destroyed meanwhile, leaves exists
        // false and every hint empty.
        if (error) {
            gone = true;
            std::free(error);   // NOLINT(cppcoreguidelines-no-malloc)
        }
    }
    WindowHints hints;
    if (gone || connection.hasError())
        return hints;
    hints.exists = true;

    if (const auto& pid = replies[Pid]; pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4) {
        const auto value = *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()));
        // Zero and values above INT32_MAX are dropped, so the cast yields a positive int32.
        if (value > 0 && value <= 0x7fffffffu)
            hints.processIdentifier = static_cast<std::int32_t>(value);
    }
    // WM_CLASS holds instance then class, each NUL-terminated: "xterm\0XTerm\0" splits into xterm,
    // XTerm and an empty tail; value() gives empty for a missing part.
    const QList<QByteArray> classParts = valueBytes(replies[Class]).split('\0');
    hints.wmInstance = QString::fromLocal8Bit(classParts.value(0));
    hints.wmClass = QString::fromLocal8Bit(classParts.value(1));
    hints.gtkApplicationId = QString::fromUtf8(valueBytes(replies[GtkId]));
    hints.kdeDesktopFile = QString::fromUtf8(valueBytes(replies[KdeFile]));
    // An existing _NET_WM_NAME wins even when empty; title stays unset only when neither property
    // exists.
    if (replies[NetName] && replies[NetName]->type != XCB_ATOM_NONE)
        hints.title = QString::fromUtf8(valueBytes(replies[NetName]));
    else if (replies[Name] && replies[Name]->type != XCB_ATOM_NONE)
        hints.title = legacyText(valueBytes(replies[Name]));
    return hints;
}

bool isMinimised(x11::Connection& connection, xcb_window_t window)
{
    xcb_connection_t* c = connection.get();
    const xcb_atom_t wmState = connection.atom("WM_STATE");
    const xcb_atom_t netState = connection.atom("_NET_WM_STATE");
    const xcb_atom_t hidden = connection.atom("_NET_WM_STATE_HIDDEN");
    // WM_STATE is requested with its own atom as type; its first 32-bit value is the state.
    auto stateCookie = xcb_get_property(c, 0, window, wmState, wmState, 0, 2);
    auto netCookie = xcb_get_property(c, 0, window, netState, XCB_ATOM_ATOM, 0, 64);
    PropertyReply state(xcb_get_property_reply(c, stateCookie, nullptr));
    PropertyReply net(xcb_get_property_reply(c, netCookie, nullptr));

    constexpr std::uint32_t iconicState = 3;
    if (state && state->format == 32 && xcb_get_property_value_length(state.get()) >= 4
        && *static_cast<const std::uint32_t*>(xcb_get_property_value(state.get())) == iconicState)
        return true;
    if (net && net->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(net.get()));
        // The value length is in bytes, four per atom.
        const int count = xcb_get_property_value_length(net.get()) / 4;
        for (int i = 0; i < count; ++i)
            if (atoms[i] == hidden)
                return true;
    }
    return false;
}

} // namespace pw::apps
