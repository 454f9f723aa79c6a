#pragma once

#include "model/Thread.h"

namespace pw {

// Reads which application is in front right now. Never fails: without an answer from the
// desktop the context is empty.
class ContextCapturing {
public:
    virtual ~ContextCapturing() = default;
    virtual CapturedContext captureFrontmostApplication() = 0;
};

} // namespace pw
