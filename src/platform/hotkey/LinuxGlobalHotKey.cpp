/*
 * Builds a GlobalHotKey driven by the X11 passive key grabber.
 */
#include "LinuxGlobalHotKey.h"

#include "X11HotKeyGrabber.h"

namespace pw {

std::unique_ptr<GlobalHotKey> makeLinuxGlobalHotKey()
{
    return std::make_unique<GlobalHotKey>(std::make_unique<X11HotKeyGrabber>());
}

} // namespace pw
