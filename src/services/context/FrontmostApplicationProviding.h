#pragma once

#include "model/Result.h"
#include "services/context/RunningApplication.h"

#include <optional>

namespace pw {

// The desktop's answer to "which application is in front": nothing when no window is
// active, an error when the desktop cannot tell (no display, no window manager).
class FrontmostApplicationProviding {
public:
    virtual ~FrontmostApplicationProviding() = default;
    virtual Result<std::optional<RunningApplication>> frontmostApplication() = 0;
};

} // namespace pw
