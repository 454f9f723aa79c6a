#pragma once

#include <QCoroTask>

namespace pw {

// Keeps Pocketwisp's own windows (capture panel, creature...) out of a screen picture.
class OwnWindowHiding {
public:
    virtual ~OwnWindowHiding() = default;

    // Hides the program's visible windows; completes once they are off the screen.
    virtual QCoro::Task<> hideOwnWindows() = 0;
    // Shows again the windows the last hideOwnWindows() hid. Harmless when none are hidden.
    virtual void showOwnWindows() = 0;
};

} // namespace pw
