#pragma once

#include "model/Result.h"

namespace pw {

// Failures of sealing and opening a box. A box that is too short and one whose tag does not
// match are kept apart so a caller can tell damage in size from damage in content.
struct EncryptionError {
    enum class Code {
        invalidBox = 1,        // the sealed result has no combined nonce|ciphertext|tag form
        boxTooShort,           // fewer than 28 bytes: no room for nonce and tag
        authenticationFailed,  // tag mismatch: another key, or altered bytes
        invalidKeySize,        // the device key is not 32 bytes
        cipherFailed,          // the cipher or the random source reported an error
    };

    static Error invalidBox();
    static Error boxTooShort();
    static Error authenticationFailed();
    static Error invalidKeySize();
    static Error cipherFailed();

    static bool is(const Error& error, Code code) { return error.is(ErrorDomain::Encryption, static_cast<int>(code)); }
};

} // namespace pw
