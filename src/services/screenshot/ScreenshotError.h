#pragma once

#include "model/Result.h"

#include <QString>

namespace pw {

// Failures of the screenshot service itself; failures of the window system pass through.
struct ScreenshotError {
    enum class Code {
        displayUnavailable = 1,
        encodingFailed,
    };

    static Error displayUnavailable();
    static Error encodingFailed();

    static bool is(const Error& error, Code code) { return error.is(ErrorDomain::Screenshot, static_cast<int>(code)); }

    // What the capture panel shows when a screenshot cannot be taken, whatever the cause.
    static QString accessUnavailableMessage();
};

} // namespace pw
