/*
 * Builds and queries an index of installed desktop entries so that a window can be traced to its
 * application. ensureLoaded reads every GIO app info once, sorts the entries by ID, and fills five
 * hashes that map keys to positions in that list. at() turns a position, or -1 for a miss, into an
 * entry. Monitor connects GIO's changed signal to invalidate(), so the next lookup rebuilds the
 * index. forWindow tries declared application IDs first, then exact WM_CLASS names, then
 * case-folded matches.
 */
#include "DesktopEntries.h"

#include "platform/glib/GLibHandles.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>

namespace pw::apps {

namespace {

QString withoutDesktopSuffix(QString id)
{
    // Strips the eight characters of ".desktop", so "org.gnome.Nautilus.desktop" becomes
    // "org.gnome.Nautilus"; other IDs pass through unchanged.
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}

QString lastIdPart(const QString& id)
{
    // The text after the last dot; an ID without dots comes back whole.
    return id.section(QLatin1Char('.'), -1);
}

void insertFirst(QHash<QString, int>& map, const QString& key, int index)
{
    // The first index wins, so after sorting the entry with the alphabetically first ID owns a
    // shared key; empty keys are never indexed.
    if (!key.isEmpty() && !map.contains(key))
        map.insert(key, index);
}

} // namespace

// Follows GIO's notice that applications were installed, removed or changed.
struct DesktopEntries::Monitor {
    explicit Monitor(DesktopEntries* owner) : monitor(g_app_info_monitor_get())
    {
        handler = g_signal_connect(monitor.get(), "changed", G_CALLBACK(&Monitor::changed), owner);
    }
    // Disconnects so that GIO can no longer call into an owner that has been destroyed.
    ~Monitor() { g_signal_handler_disconnect(monitor.get(), handler); }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    static void changed(GAppInfoMonitor*, gpointer owner) { static_cast<DesktopEntries*>(owner)->invalidate(); }

    glib::ObjectPtr<GAppInfoMonitor> monitor;
    gulong handler = 0;
};

DesktopEntries::DesktopEntries() : m_monitor(std::make_unique<Monitor>(this)) {}

DesktopEntries::~DesktopEntries() = default;

void DesktopEntries::ensureLoaded()
{
    if (m_loaded)
        return;
    // Clearing first lets a rebuild after invalidate() start from nothing.
    m_entries.clear();
    m_byId.clear();
    m_byWmClass.clear();
    m_byWmClassFolded.clear();
    m_byIdFolded.clear();
    m_byLastIdPartFolded.clear();

    GList* all = g_app_info_get_all();
    for (GList* item = all; item; item = item->next) {
        // Only app infos backed by a desktop file have the StartupWMClass and DBusActivatable keys
        // read below.
        if (!G_IS_DESKTOP_APP_INFO(item->data))
            continue;
        auto* info = G_DESKTOP_APP_INFO(item->data);
        const char* id = g_app_info_get_id(G_APP_INFO(info));
        if (!id)
            continue;
        DesktopEntry entry;
        entry.id = withoutDesktopSuffix(QString::fromUtf8(id));
        entry.name = QString::fromUtf8(g_app_info_get_name(G_APP_INFO(info)));
        if (const char* wmClass = g_desktop_app_info_get_startup_wm_class(info); wmClass && *wmClass)
            entry.startupWmClass = QString::fromUtf8(wmClass);
        entry.dbusActivatable = g_desktop_app_info_get_boolean(info, "DBusActivatable");
        m_entries.append(entry);
    }
    // Frees the list and drops the reference that each element holds.
    g_list_free_full(all, g_object_unref);

    // A stable order makes ambiguous matches give the same answer every time.
    std::sort(m_entries.begin(), m_entries.end(), [](const DesktopEntry& a, const DesktopEntry& b) { return a.id < b.id; });
    for (int i = 0; i < m_entries.size(); ++i) {
        const DesktopEntry& entry = m_entries.at(i);
        insertFirst(m_byId, entry.id, i);
        insertFirst(m_byIdFolded, entry.id.toCaseFolded(), i);
        insertFirst(m_byLastIdPartFolded, lastIdPart(entry.id).toCaseFolded(), i);
        if (entry.startupWmClass) {
            insertFirst(m_byWmClass, *entry.startupWmClass, i);
            insertFirst(m_byWmClassFolded, entry.startupWmClass->toCaseFolded(), i);
        }
    }
    m_loaded = true;
}

std::optional<DesktopEntry> DesktopEntries::at(int index) const
{
    // A hash miss passes -1, which ends up here as nothing.
    if (index < 0 || index >= m_entries.size())
        return std::nullopt;
    return m_entries.at(index);
}

std::optional<DesktopEntry> DesktopEntries::entry(const QString& id)
{
    ensureLoaded();
    return at(m_byId.value(withoutDesktopSuffix(id), -1));
}

std::optional<DesktopEntry> DesktopEntries::forWindow(const WindowHints& hints)
{
    ensureLoaded();
    // The application says which entry it is.
    for (const QString& declared : {hints.gtkApplicationId, hints.kdeDesktopFile})
        if (auto found = at(m_byId.value(withoutDesktopSuffix(declared), -1)))
            return found;

    // Otherwise WM_CLASS (class first, then instance) against StartupWMClass, then against
    // the entry's ID or its last dotted part ("org.gnome.Nautilus" for "Nautilus").
    const QStringList names{hints.wmClass, hints.wmInstance};
    for (const QString& name : names)
        if (auto found = at(m_byWmClass.value(name, -1)))
            return found;
    for (const QString& name : names) {
        // Empty names could never match, because insertFirst does not index empty keys, so they
        // are skipped before folding.
        if (name.isEmpty())
            continue;
        const QString folded = name.toCaseFolded();
        for (const auto* map : {&m_byWmClassFolded, &m_byIdFolded, &m_byLastIdPartFolded})
            if (auto found = at(map->value(folded, -1)))
                return found;
    }
    return std::nullopt;
}

} // namespace pw::apps
