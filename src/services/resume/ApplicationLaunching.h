#pragma once

#include "model/Result.h"

#include <QString>

#include <functional>

namespace pw {

// Installed applications by application ID: starting one, and asking a running one to
// come forward by its own means.
class ApplicationLaunching {
public:
    virtual ~ApplicationLaunching() = default;

    // True when an application with this ID is installed.
    virtual bool isInstalled(const QString& bundleIdentifier) = 0;

    // Starts the application without waiting for it to appear. An error only when the start
    // failed at once (for example, its program is missing).
    virtual VoidResult launch(const QString& bundleIdentifier) = 0;

    // Asks an application that is already running to reopen itself, never starting a new
    // instance and never asking the user anything. onReopened runs later, on this thread,
    // when the application answered; it never runs when it did not, or when the application
    // offers no such request.
    virtual void requestReopen(const QString& bundleIdentifier, std::function<void()> onReopened) = 0;
};

} // namespace pw
