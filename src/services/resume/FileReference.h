#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

namespace pw {

// Where a referenced file was found, and whether it is still the file that was attached.
struct ResolvedFileReference {
    QString path;
    // True when the file at the recorded path is not the attached one any more: it was
    // moved, renamed, deleted or replaced by another file.
    bool stale = false;
};

// The bytes kept for a file attachment: the file's absolute path and its identity on disk
// (device and inode), so that a later open notices when the path names another file.
// The bytes are opaque to the rest of the program; only this type reads or writes them.
class FileReference {
public:
    // A reference to an existing file or folder; relative paths are made absolute.
    static Result<QByteArray> create(const QString& path);

    // Locates the file again. Fails only when the bytes are not a reference at all.
    static Result<ResolvedFileReference> resolve(const QByteArray& reference);
};

} // namespace pw
