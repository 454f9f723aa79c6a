#pragma once

#include "platform/x11/Xcb.h"
#include "services/hotkey/HotKeyGrabbing.h"

#include <QList>
#include <QSocketNotifier>

#include <xcb/xcb_keysyms.h>

#include <memory>

namespace pw {

// The X keysym of a choice's key.
xcb_keysym_t keysym(HotKeyChoice choice);

// Super(Mod4)+Shift+key as a passive key grab on the root window of an X display, on a
// connection of its own whose events arrive through the Qt event loop. Each combination
// is grabbed once per state of Caps Lock and Num Lock, which X counts as modifiers too.
class X11HotKeyGrabber final : public HotKeyGrabbing {
public:
    // An empty name means $DISPLAY. Nothing is opened until the first grab.
    explicit X11HotKeyGrabber(QByteArray displayName = {});
    ~X11HotKeyGrabber() override;
    X11HotKeyGrabber(const X11HotKeyGrabber&) = delete;
    X11HotKeyGrabber& operator=(const X11HotKeyGrabber&) = delete;

    VoidResult grab(HotKeyChoice choice, std::function<void()> onPressed) override;
    void release() override;
    void setLostHandler(std::function<void(Error)> onLost) override { m_onLost = std::move(onLost); }

private:
    struct KeySymbolsDeleter {
        void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
    };
    struct Held {
        HotKeyChoice choice;
        QList<xcb_keycode_t> keycodes;
        QList<std::uint16_t> lockVariants;
    };

    VoidResult connect();
    void disconnect();
    VoidResult grabKeys(HotKeyChoice choice);
    void ungrabKeys(const Held& held);
    // No lock, Caps Lock, Num Lock, both: the modifier masks a grab must also cover.
    QList<std::uint16_t> lockVariants();
    void readEvents();
    // Returns false when handling the event destroyed this object.
    bool handle(const xcb_generic_event_t* event);

    QByteArray m_displayName;
    std::shared_ptr<x11::Connection> m_connection;
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> m_keySymbols;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::optional<Held> m_held;
    std::function<void()> m_onPressed;
    std::function<void(Error)> m_onLost;
    bool m_keyDown = false;
    xcb_timestamp_t m_lastRelease = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pw
