#include "GlobalHotKey.h"

namespace pw {

GlobalHotKey::GlobalHotKey(std::unique_ptr<HotKeyGrabbing> grabber) : m_grabber(std::move(grabber))
{
    m_grabber->setLostHandler([this](Error error) {
        m_registered = false;
        m_action = nullptr;
        if (const auto lost = m_lost)
            lost(error);
    });
}

// The grabber goes with this object; its grab is released with it so that no key press
// can reach an action whose owner is gone.
GlobalHotKey::~GlobalHotKey() = default;

VoidResult GlobalHotKey::registerHotKey(HotKeyChoice choice, std::function<void()> action)
{
    unregister();
    m_action = std::move(action);
    VoidResult grabbed = m_grabber->grab(choice, [this] { pressed(); });
    m_registered = grabbed.ok();
    return grabbed;
}

void GlobalHotKey::unregister()
{
    m_grabber->release();
    m_registered = false;
    m_action = nullptr;
}

void GlobalHotKey::pressed() const
{
    // A copy, so that an action which re-registers the shortcut does not destroy itself.
    if (const std::function<void()> action = m_action)
        action();
}

} // namespace pw
