#pragma once

#include "model/Result.h"

#include <QString>

namespace pw {

// File-system failures of the repository. The message names the path and the system's reason.
struct FileError {
    enum class Code {
        createFolder = 1,
        listFolder,
        readFile,
        writeFile,
        remove,
        noDataLocation,
    };

    static Error createFolder(const QString& path, const QString& reason);
    static Error listFolder(const QString& path, const QString& reason);
    static Error readFile(const QString& path, const QString& reason);
    static Error writeFile(const QString& path, const QString& reason);
    static Error remove(const QString& path, const QString& reason);
    static Error noDataLocation();

    static bool is(const Error& error, Code code) { return error.is(ErrorDomain::File, static_cast<int>(code)); }
};

} // namespace pw
