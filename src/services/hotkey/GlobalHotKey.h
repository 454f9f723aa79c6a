#pragma once

#include "HotKeyChoice.h"
#include "HotKeyGrabbing.h"
#include "model/Result.h"

#include <functional>
#include <memory>

namespace pw {

// The one system-wide shortcut that starts a capture. At most one combination is held at
// any time; registering another first gives up the previous one. Main thread only.
class GlobalHotKey {
public:
    explicit GlobalHotKey(std::unique_ptr<HotKeyGrabbing> grabber);
    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // After a failure no shortcut is active, not even the previous one.
    VoidResult registerHotKey(HotKeyChoice choice, std::function<void()> action);
    void unregister();

    [[nodiscard]] bool isRegistered() const { return m_registered; }
    // Runs when the registered shortcut stops working by itself; it is unregistered by then.
    void setLostHandler(std::function<void(const Error&)> handler) { m_lost = std::move(handler); }

private:
    void pressed() const;

    std::unique_ptr<HotKeyGrabbing> m_grabber;
    std::function<void()> m_action;
    std::function<void(const Error&)> m_lost;
    bool m_registered = false;
};

} // namespace pw
