#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <functional>
#include <vector>

// The file-system steps of the repository, each reporting the system's reason on failure.
// Folders are created owner-only (0700) and files written owner-only (0600).
namespace pw::StorageFiles {

// Creates `path` and its missing parents; an existing folder is left as it is.
VoidResult createPrivateFolder(const QString& path);
// Names of the folder's direct entries, in the order the file system lists them, without
// hidden ones (names starting with a full stop).
Result<QStringList> listVisibleNames(const QString& folder);
bool exists(const QString& path);
Result<QByteArray> readWhole(const QString& path);
// Writes to a temporary file beside `path`, flushes it to disk and renames it over `path`:
// readers see the old content or the new, never a mix; on failure the old file is untouched.
VoidResult writeAtomically(const QString& path, const QByteArray& data);
// Removes a file, or a folder with everything inside; a missing path is success.
VoidResult removeIfPresent(const QString& path);

// Removes what a process that died while writing left beside its targets in `folder`: files
// named "<name>.XXXXXX" (writeAtomically) or ".<name>.XXXXXX" (AtomicBatch), six letters or
// digits, where `isTarget(name)` holds, last changed at least `minimumAge` ago (a younger one
// may belong to a writer still at work). Nothing else is touched; failures are ignored, since
// a leftover only takes room. Gives the number of files removed.
int removeStaleTemporaries(const QString& folder, const std::function<bool(QStringView)>& isTarget,
                           std::chrono::seconds minimumAge);

// Replaces many files with the guarantee writeAtomically() gives one, but pays for the trip
// to the disk once per batch instead of once per file: each file goes to an owner-only hidden
// temporary beside its path, and commit() flushes them all, renames them into place in the
// order they were added, and flushes each folder once.
class AtomicBatch {
public:
    AtomicBatch() = default;
    // Removes the temporaries that were not renamed into place.
    ~AtomicBatch();
    AtomicBatch(const AtomicBatch&) = delete;
    AtomicBatch& operator=(const AtomicBatch&) = delete;

    // Writes `data` to a new temporary file for `path`; nothing shows at `path` before commit().
    VoidResult add(const QString& path, const QByteArray& data);
    // On failure before the renames nothing has changed; on a failed rename the files before it
    // are in place and the rest are not. A file lands only after every file of an earlier
    // folder is on disk, so files added first are never missed by files that refer to them.
    VoidResult commit();

private:
    struct Pending {
        QString path;
        QByteArray temporary;   // encoded for the file system
    };
    std::vector<Pending> m_pending;
    std::size_t m_renamed = 0;
};

} // namespace pw::StorageFiles
