#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace pw {

// An application with at least one top-level window on the desktop, as the window system
// describes it. bundleIdentifier is its desktop-entry ID (the .desktop file name without
// the extension), absent when no installed entry matches its windows.
struct RunningApplication {
    std::optional<QString> localizedName;
    std::optional<QString> bundleIdentifier;
    std::optional<std::int32_t> processIdentifier;
    // Title of the window that stands for it (the active one when it is in front). Captured
    // contexts never take it: their title only ever comes from a screenshot.
    std::optional<QString> windowTitle;
    // The window system's handles of its top-level windows, bottom of the stack first.
    // Opaque outside the adapter that filled them in.
    QList<std::uint32_t> windows;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

} // namespace pw
