#pragma once

#include "model/Result.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdlib>
#include <memory>
#include <optional>

namespace pw::x11 {

// Replies, errors and events from xcb are malloc'ed; they are freed by this deleter.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }   // NOLINT(cppcoreguidelines-no-malloc)
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// One connection to the X server with the screen's root window and an atom cache.
// Not thread-safe by itself beyond what libxcb guarantees; owners keep it on one thread.
class Connection {
public:
    // Opens the display named by displayName, or $DISPLAY when empty. Fails with a clear
    // message when there is no X server to talk to.
    static Result<std::shared_ptr<Connection>> open(const QByteArray& displayName = {});
    // Keeps a long-lived connection usable: opens it when absent or lost (the X server went
    // away and came back), otherwise leaves it as it is.
    static VoidResult reopenIfLost(std::shared_ptr<Connection>& connection, const QByteArray& displayName);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] xcb_connection_t* get() const { return m_connection; }
    [[nodiscard]] xcb_window_t root() const { return m_screen->root; }
    [[nodiscard]] xcb_screen_t* screen() const { return m_screen; }
    [[nodiscard]] bool hasError() const { return xcb_connection_has_error(m_connection) != 0; }

    // Interned atom for a name; cached after the first round trip. XCB_ATOM_NONE on failure.
    xcb_atom_t atom(const char* name);

    // Property readers: nothing when the property is absent or of another format.
    std::optional<std::uint32_t> cardinal(xcb_window_t window, const char* property);
    std::optional<xcb_window_t> windowProperty(xcb_window_t window, const char* property);
    QList<xcb_window_t> windowList(xcb_window_t window, const char* property);
    // UTF8_STRING, STRING or any 8-bit property, as raw bytes.
    std::optional<QByteArray> bytes(xcb_window_t window, const char* property);

    // The window-manager check of EWMH: true when a compliant window manager runs.
    bool hasEwmhWindowManager();

    void flush() { xcb_flush(m_connection); }

private:
    Connection(xcb_connection_t* c, xcb_screen_t* s) : m_connection(c), m_screen(s) {}
    XcbPtr<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t prop, xcb_atom_t type, std::uint32_t longLength);

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};

} // namespace pw::x11
