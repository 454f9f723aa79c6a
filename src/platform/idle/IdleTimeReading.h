#pragma once

#include "model/Result.h"

namespace pw {

// How long the user of this session has not touched keyboard or pointer.
class IdleTimeReading {
public:
    virtual ~IdleTimeReading() = default;

    // Seconds since the last input event.
    virtual Result<double> secondsSinceLastInput() = 0;
};

} // namespace pw
