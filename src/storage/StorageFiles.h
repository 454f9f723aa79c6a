#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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

} // namespace pw::StorageFiles
