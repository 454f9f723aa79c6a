#pragma once

#include "model/Result.h"
#include "services/context/RunningApplication.h"

#include <QList>
#include <QString>

namespace pw {

// The applications that have windows on the desktop, and bringing one of them forward.
class WorkspaceApplications {
public:
    virtual ~WorkspaceApplications() = default;

    // Running applications with this application ID, in the desktop's order. An error when
    // the desktop cannot list its windows (no display, no window manager): then nobody can
    // tell whether the application runs.
    virtual Result<QList<RunningApplication>> runningApplications(const QString& bundleIdentifier) = 0;

    // Restores the application's minimised windows.
    virtual void unhide(const RunningApplication& application) = 0;

    // Brings all of the application's windows forward and gives it the focus. False when
    // the request was refused (its windows are gone, or no window manager can act on it).
    virtual bool activate(const RunningApplication& application) = 0;
};

} // namespace pw
