#pragma once

#include "platform/apps/WindowHints.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace pw::apps {

// An installed application as its desktop entry describes it.
struct DesktopEntry {
    QString id;                              // file name without ".desktop"
    QString name;                            // Name, localized
    std::optional<QString> startupWmClass;
    bool dbusActivatable = false;
};

// The installed desktop entries, indexed for finding the one that owns a window. Reading
// every entry takes milliseconds, so the index is built once and rebuilt only after GIO
// reports that the installed applications changed (its notice arrives through the main
// loop). Main thread only.
class DesktopEntries {
public:
    DesktopEntries();
    ~DesktopEntries();
    DesktopEntries(const DesktopEntries&) = delete;
    DesktopEntries& operator=(const DesktopEntries&) = delete;

    std::optional<DesktopEntry> entry(const QString& id);

    // The entry for a window: named by its application-ID hints, else the one whose
    // StartupWMClass or ID matches its WM_CLASS. Nothing when none matches.
    std::optional<DesktopEntry> forWindow(const WindowHints& hints);

    // Drops the index; the next lookup reads the entries again.
    void invalidate() { m_loaded = false; }

private:
    struct Monitor;
    void ensureLoaded();
    std::optional<DesktopEntry> at(int index) const;

    std::unique_ptr<Monitor> m_monitor;
    bool m_loaded = false;
    QList<DesktopEntry> m_entries;
    QHash<QString, int> m_byId;
    QHash<QString, int> m_byWmClass;
    QHash<QString, int> m_byWmClassFolded;
    QHash<QString, int> m_byIdFolded;
    QHash<QString, int> m_byLastIdPartFolded;
};

} // namespace pw::apps
