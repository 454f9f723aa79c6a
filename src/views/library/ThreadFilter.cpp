/*
 * Filters the store's threads for the library list by status and by a case-insensitive search over
 * four text fields, and lists the status switch's segments.
 */
#include "ThreadFilter.h"

#include <algorithm>

namespace pw::library {

const QList<StatusSegment>& statusSegments()
{
    // Built on the first call and shared by every later caller.
    static const QList<StatusSegment> segments{
        {ThreadStatus::active, QStringLiteral("Active"), QStringLiteral("circle.dotted")},
        {ThreadStatus::completed, QStringLiteral("Completed"), QStringLiteral("checkmark.circle")},
        {ThreadStatus::archived, QStringLiteral("Archived"), QStringLiteral("archivebox")},
        {ThreadStatus::deleted, QStringLiteral("Recently Deleted"), QStringLiteral("trash")},
    };
    return segments;
}

bool matchesSearch(const Thread& thread, const QString& searchText, const QLocale& locale)
{
    const auto query = nonEmpty(searchText);
    if (!query)
        return true;
    const QString needle = locale.toLower(*query);
    const auto contains = [&](const std::optional<QString>& candidate) {
        // A missing field never matches; both sides are lowered with the same locale, so a note
        // containing "Inbox" matches the query "INB".
        return candidate && locale.toLower(*candidate).contains(needle);
    };
    return contains(thread.note) || contains(thread.nextAction) || contains(thread.project)
        || contains(thread.context.applicationName);
}

QList<Thread> filteredThreads(const QList<Thread>& threads, ThreadStatus status, const QString& searchText,
                              const QLocale& locale)
{
    QList<Thread> kept;
    // Keeps the input order; a thread whose status differs is dropped before its text is searched,
    // because the && stops early.
    std::copy_if(threads.cbegin(), threads.cend(), std::back_inserter(kept), [&](const Thread& thread) {
        return thread.status == status && matchesSearch(thread, searchText, locale);
    });
    return kept;
}

} // namespace pw::library
