#pragma once

#include "model/Result.h"

#include <cstdint>

namespace pw {

// A key-store failure, carrying the store's own status code. The code is the Error's code,
// so callers can compare it; the message shows it in decimal.
struct KeyProviderError {
    static Error keychain(std::int32_t status);

    static bool isKeychain(const Error& error) { return error.domain == ErrorDomain::KeyProvider; }
};

} // namespace pw
