/*
 * Turns a window's hints into a RunningApplication, taking ID and name from the matching desktop
 * entry and process, title and window from the hints.
 */
#include "WindowApplication.h"

namespace pw::apps {

RunningApplication applicationFor(const WindowHints& hints, DesktopEntries& entries, xcb_window_t window)
{
    RunningApplication application;
    if (auto entry = entries.forWindow(hints)) {
        application.bundleIdentifier = entry->id;
        if (!entry->name.isEmpty())
            application.localizedName = entry->name;
    }
    // Falls back to the WM_CLASS class when no entry matched or the entry had no name; if both are
    // empty, the name stays absent.
    if (!application.localizedName && !hints.wmClass.isEmpty())
        application.localizedName = hints.wmClass;
    application.processIdentifier = hints.processIdentifier;
    application.windowTitle = hints.title;
    application.windows = {window};
    return application;
}

std::optional<RunningApplication> describeWindow(x11::Connection& connection, DesktopEntries& entries, xcb_window_t window)
{
    const WindowHints hints = readWindowHints(connection, window);
    if (!hints.exists)
        return std::nullopt;
    return applicationFor(hints, entries, window);
}

} // namespace pw::apps
