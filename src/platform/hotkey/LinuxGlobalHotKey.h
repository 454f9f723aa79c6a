#pragma once

#include "services/hotkey/GlobalHotKey.h"

#include <memory>

namespace pw {

// The global shortcut on the running X display.
std::unique_ptr<GlobalHotKey> makeLinuxGlobalHotKey();

} // namespace pw
