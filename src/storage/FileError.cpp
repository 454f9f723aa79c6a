/*
 * Builds the repository's file-system errors in the File domain. make fills one sentence with an
 * action, the path in curly quotes and the system's reason, under a code that FileError::is can
 * match. noDataLocation names no path and has its own message.
 */
#include "FileError.h"

namespace pw {

namespace {

// For example, "read the file", "/d/x.thread" and "Permission denied" give: Could not read the
// file “/d/x.thread”: Permission denied.
Error make(FileError::Code code, const QString& what, const QString& path, const QString& reason)
{
    return Error{ErrorDomain::File, static_cast<int>(code),
                 QStringLiteral("Could not %1 \u201C%2\u201D: %3.").arg(what, path, reason)};
}

} // namespace

Error FileError::createFolder(const QString& path, const QString& reason)
{
    return make(Code::createFolder, QStringLiteral("create the folder"), path, reason);
}

Error FileError::listFolder(const QString& path, const QString& reason)
{
    return make(Code::listFolder, QStringLiteral("list the folder"), path, reason);
}

Error FileError::readFile(const QString& path, const QString& reason)
{
    return make(Code::readFile, QStringLiteral("read the file"), path, reason);
}

Error FileError::writeFile(const QString& path, const QString& reason)
{
    return make(Code::writeFile, QStringLiteral("write the file"), path, reason);
}

Error FileError::remove(const QString& path, const QString& reason)
{
    return make(Code::remove, QStringLiteral("remove"), path, reason);
}

Error FileError::noDataLocation()
{
    return Error{ErrorDomain::File, static_cast<int>(Code::noDataLocation),
                 QStringLiteral("There is no per-user data folder to keep the data in.")};
}

} // namespace pw
