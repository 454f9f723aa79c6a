#pragma once

#include "platform/apps/DesktopEntries.h"
#include "platform/x11/Xcb.h"
#include "services/context/FrontmostApplicationProviding.h"
#include "services/resume/WorkspaceApplications.h"

#include <QByteArray>

#include <memory>

namespace pw::apps {

// Applications as an EWMH window manager shows them: the active window, the managed client
// windows, and activation by the window manager's own request (as a pager asks for it).
// Keeps one X connection, opened on first use and again after it broke. Main thread only.
class X11Applications : public FrontmostApplicationProviding, public WorkspaceApplications {
public:
    // displayName: empty for $DISPLAY.
    explicit X11Applications(DesktopEntries& entries, QByteArray displayName = {});

    Result<std::optional<RunningApplication>> frontmostApplication() override;
    Result<QList<RunningApplication>> runningApplications(const QString& bundleIdentifier) override;
    void unhide(const RunningApplication& application) override;
    bool activate(const RunningApplication& application) override;

private:
    Result<x11::Connection*> connection();
    std::optional<xcb_window_t> clientHoldingFocus(x11::Connection& connection);

    DesktopEntries& m_entries;
    QByteArray m_displayName;
    std::shared_ptr<x11::Connection> m_connection;
};

} // namespace pw::apps
