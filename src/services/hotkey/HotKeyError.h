#pragma once

#include "model/Result.h"

namespace pw {

// The global shortcut could not be registered; the status is the window system's own code
// (for X11 the error code, 10 when another program already holds the combination).
struct HotKeyError {
    enum class Code {
        registration = 1,
    };

    static Error registration(int status);

    static bool is(const Error& error, Code code) { return error.is(ErrorDomain::HotKey, static_cast<int>(code)); }
};

} // namespace pw
