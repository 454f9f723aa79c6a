#include "X11HotKeyGrabber.h"

#include "services/hotkey/HotKeyError.h"

#include <QTimer>

namespace pw {

namespace {

constexpr xcb_keysym_t numLockKeysym = 0xff7f;
constexpr std::uint16_t superShift = XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT;

QList<xcb_keycode_t> keycodesFor(xcb_key_symbols_t* symbols, xcb_keysym_t sym)
{
    QList<xcb_keycode_t> result;
    x11::XcbPtr<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, sym));
    for (const xcb_keycode_t* code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code) {
        if (!result.contains(*code))
            result.append(*code);
    }
    return result;
}

// A round trip: every request sent before it has been carried out when it returns, so
// another client that grabs right after an ungrab finds the combination free.
void sync(xcb_connection_t* c)
{
    x11::XcbPtr<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

xcb_keysym_t keysym(HotKeyChoice choice)
{
    switch (choice) {
    case HotKeyChoice::space: return 0x0020;       // XK_space
    case HotKeyChoice::t: return 0x0074;           // XK_t
    case HotKeyChoice::h: return 0x0068;           // XK_h
    case HotKeyChoice::returnKey: return 0xff0d;   // XK_Return
    }
    return 0;
}

X11HotKeyGrabber::X11HotKeyGrabber(QByteArray displayName) : m_displayName(std::move(displayName)) {}

X11HotKeyGrabber::~X11HotKeyGrabber()
{
    release();
    disconnect();
}

VoidResult X11HotKeyGrabber::connect()
{
    if (m_connection && !m_connection->hasError())
        return {};
    disconnect();
    auto opened = x11::Connection::open(m_displayName);
    if (!opened)
        return opened.error();
    m_connection = std::move(opened.value());
    m_keySymbols.reset(xcb_key_symbols_alloc(m_connection->get()));
    if (!m_keySymbols) {
        disconnect();
        return Error{ErrorDomain::Platform, 1, QStringLiteral("The keyboard map of the X display cannot be read.")};
    }
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection->get()), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readEvents(); });
    return {};
}

void X11HotKeyGrabber::disconnect()
{
    if (m_notifier) {
        // This may run inside the notifier's own signal (an action that drops the shortcut).
        m_notifier->setEnabled(false);
        QObject::disconnect(m_notifier.get(), nullptr, nullptr, nullptr);
        m_notifier.release()->deleteLater();
    }
    m_keySymbols.reset();
    m_connection.reset();   // a closed connection holds no grabs
    m_held.reset();
}

QList<std::uint16_t> X11HotKeyGrabber::lockVariants()
{
    xcb_connection_t* c = m_connection->get();
    std::uint16_t numLock = XCB_MOD_MASK_2;   // where every common keymap puts it
    x11::XcbPtr<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    const QList<xcb_keycode_t> numLockCodes = keycodesFor(m_keySymbols.get(), numLockKeysym);
    if (mapping && !numLockCodes.isEmpty()) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                if (numLockCodes.contains(codes[modifier * perModifier + i]))
                    numLock = static_cast<std::uint16_t>(1u << modifier);
            }
        }
    }
    return {0, XCB_MOD_MASK_LOCK, numLock, static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};
}

VoidResult X11HotKeyGrabber::grabKeys(HotKeyChoice choice)
{
    xcb_connection_t* c = m_connection->get();
    const QList<xcb_keycode_t> keycodes = keycodesFor(m_keySymbols.get(), keysym(choice));
    if (keycodes.isEmpty())
        return Error{ErrorDomain::Platform, 4,
                     QStringLiteral("The keyboard has no key for %1.").arg(title(choice))};

    const Held wanted{choice, keycodes, lockVariants()};
    QList<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t keycode : keycodes) {
        for (const std::uint16_t locks : wanted.lockVariants) {
            cookies.append(xcb_grab_key_checked(c, 0, m_connection->root(), superShift | locks, keycode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    std::optional<int> refused;
    for (const xcb_void_cookie_t cookie : cookies) {
        x11::XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error && !refused)
            refused = error->error_code;
    }
    if (xcb_connection_has_error(c))
        return Error{ErrorDomain::Platform, 1, QStringLiteral("The connection to the X display was lost.")};
    if (refused) {
        // Variants that did succeed must not linger: ungrabbing a combination that another
        // client holds leaves that client's grab alone.
        ungrabKeys(wanted);
        return HotKeyError::registration(*refused);
    }
    m_held = wanted;
    return {};
}

void X11HotKeyGrabber::ungrabKeys(const Held& held)
{
    xcb_connection_t* c = m_connection->get();
    for (const xcb_keycode_t keycode : held.keycodes) {
        for (const std::uint16_t locks : held.lockVariants)
            xcb_ungrab_key(c, keycode, m_connection->root(), superShift | locks);
    }
    sync(c);
}

VoidResult X11HotKeyGrabber::grab(HotKeyChoice choice, std::function<void()> onPressed)
{
    release();
    if (VoidResult connected = connect(); !connected)
        return connected;
    VoidResult grabbed = grabKeys(choice);
    if (!grabbed)
        return grabbed;
    m_onPressed = std::move(onPressed);
    m_keyDown = false;
    // Replies waited for above may have pulled events off the socket into xcb's queue,
    // where the socket notifier cannot see them. The notifier is only deleted later, and a
    // zero timer fires before that: the grabber itself may be gone by then.
    QTimer::singleShot(0, m_notifier.get(), [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired())
            readEvents();
    });
    return {};
}

void X11HotKeyGrabber::release()
{
    m_onPressed = nullptr;
    if (!m_held)
        return;
    const Held held = *std::exchange(m_held, std::nullopt);
    if (m_connection && !m_connection->hasError())
        ungrabKeys(held);
}

void X11HotKeyGrabber::readEvents()
{
    // The connection is looked up for every event: an action may register again, which
    // can replace it.
    while (m_connection) {
        x11::XcbPtr<xcb_generic_event_t> event(xcb_poll_for_event(m_connection->get()));
        if (!event)
            break;
        if (!handle(event.get()))
            return;
    }
    if (m_connection && m_connection->hasError()) {
        // The display went away; the next grab connects again.
        disconnect();
    }
}

bool X11HotKeyGrabber::handle(const xcb_generic_event_t* event)
{
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (!m_held || !m_held->keycodes.contains(press->detail))
            return true;
        // Holding the keys makes the server repeat the press, with a release of the same
        // time before each repeat; only the first press counts.
        const bool repeat = m_keyDown || press->time == m_lastRelease;
        m_keyDown = true;
        if (repeat || !m_onPressed)
            return true;
        const std::weak_ptr<bool> alive = m_alive;
        const std::function<void()> onPressed = m_onPressed;
        onPressed();
        return !alive.expired();
    }
    case XCB_KEY_RELEASE: {
        const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event);
        if (m_held && m_held->keycodes.contains(release->detail)) {
            m_keyDown = false;
            m_lastRelease = release->time;
        }
        return true;
    }
    case XCB_MAPPING_NOTIFY: {
        auto* mapping = const_cast<xcb_mapping_notify_event_t*>(reinterpret_cast<const xcb_mapping_notify_event_t*>(event));
        xcb_refresh_keyboard_mapping(m_keySymbols.get(), mapping);
        // The key may sit on another keycode now: take the same choice again. The server also
        // sends this whenever another keyboard starts typing, with nothing changed; releasing
        // the grab then would lose a press that lands in the gap.
        if (m_held && mapping->request != XCB_MAPPING_POINTER
            && (keycodesFor(m_keySymbols.get(), keysym(m_held->choice)) != m_held->keycodes
                || lockVariants() != m_held->lockVariants)) {
            const HotKeyChoice choice = m_held->choice;
            const std::function<void()> onPressed = m_onPressed;
            ungrabKeys(*std::exchange(m_held, std::nullopt));
            VoidResult regrabbed = grabKeys(choice);
            if (regrabbed.ok()) {
                m_onPressed = onPressed;
            } else {
                m_onPressed = nullptr;
                // The handler may destroy this grabber.
                const std::weak_ptr<bool> alive = m_alive;
                if (const auto onLost = m_onLost)
                    onLost(regrabbed.error());
                if (alive.expired())
                    return false;
            }
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace pw
