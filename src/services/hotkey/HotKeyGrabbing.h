#pragma once

#include "HotKeyChoice.h"
#include "model/Result.h"

#include <functional>

namespace pw {

// The window system's system-wide key grab for Super+Shift plus one key.
class HotKeyGrabbing {
public:
    virtual ~HotKeyGrabbing() = default;

    // Takes the combination for the choice; onPressed runs on the main thread once per
    // press. Fails with a HotKeyError (or a platform error when there is no window system)
    // and then holds nothing.
    virtual VoidResult grab(HotKeyChoice choice, std::function<void()> onPressed) = 0;
    // Gives the combination back. Harmless when nothing is held.
    virtual void release() = 0;
    // Told when a held combination is lost later on, e.g. when the keyboard layout moves the
    // key and another program already holds it at its new place. Nothing is held afterwards.
    virtual void setLostHandler(std::function<void(Error)> onLost) { static_cast<void>(onLost); }
};

} // namespace pw
