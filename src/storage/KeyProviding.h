#pragma once

#include "model/Result.h"

#include <QByteArray>

namespace pw {

// The device key's home. Calls may block (a key-store round trip); callers keep them off the
// main thread.
class KeyProviding {
public:
    virtual ~KeyProviding() = default;
    // The 32-byte device key, created and stored on first use.
    virtual Result<QByteArray> loadOrCreateKey() = 0;
    // Forgets the key; succeeds when there is none.
    virtual VoidResult deleteKey() = 0;
};

} // namespace pw
