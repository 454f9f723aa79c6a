#pragma once

#include "model/Thread.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace pw::library {

// One segment of the status switch, in the order the switch shows them.
struct StatusSegment {
    ThreadStatus status;
    QString label;
    QString iconName;
};
const QList<StatusSegment>& statusSegments();

// Whether a thread matches the search field's text: blank text matches everything;
// otherwise the trimmed text, lower-cased by the locale, must occur in the lower-cased
// note, next action, project or application name. Accents are not folded.
bool matchesSearch(const Thread& thread, const QString& searchText, const QLocale& locale = QLocale());

// The threads of one status that match the search, in the store's order.
QList<Thread> filteredThreads(const QList<Thread>& threads, ThreadStatus status, const QString& searchText,
                              const QLocale& locale = QLocale());

} // namespace pw::library
