#pragma once

#include "model/Result.h"

#include <QString>

namespace pw {

// Failures of the desktop pieces that tell which applications run and start them.
struct AppsPlatformError {
    enum class Code {
        noWindowManager = 20,
        connectionLost,
        launchFailed,
    };

    static Error noWindowManager();
    static Error connectionLost();
    static Error launchFailed(const QString& bundleIdentifier, const QString& reason);

    static bool is(const Error& error, Code code) { return error.is(ErrorDomain::Platform, static_cast<int>(code)); }
};

} // namespace pw
