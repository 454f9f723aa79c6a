/*
 * Writes and reads file references: a compact JSON object with kind, version, absolute path, and
 * device and inode as decimal strings. resolve rejects anything whose fields do not all check out,
 * then tests whether the recorded path still has the recorded identity. If not, it scans that
 * path's folder for an entry with the same device and inode, which catches a rename in place.
 * Otherwise it reports the original path as stale. Identity comes from stat, so a symbolic link is
 * judged by its target.
 */
#include "FileReference.h"

#include "services/resume/AttachmentError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace pw {

namespace {

// Kind and version must match exactly on resolve; any other version is reported as damaged.
constexpr int kVersion = 1;
const QLatin1String kKind("pocketwisp-file-reference");

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    // Both fields are compared because inode numbers are unique only within one device.
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// error receives errno only when stat fails; on success it is left untouched.
std::optional<FileIdentity> identityOf(const QString& path, int* error = nullptr)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return FileIdentity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

// Lets unique_ptr close the directory on every return path of findInFolder.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// A file renamed inside its folder keeps its inode: look for it there. Only entries with
// the right inode number are examined further, so large folders stay cheap.
std::optional<QString> findInFolder(const QString& folder, const FileIdentity& identity)
{
    std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return std::nullopt;
    while (const dirent* entry = ::readdir(dir.get())) {
        // The inode number from the directory entry is a cheap filter; only matches get a stat
        // call.
        if (static_cast<quint64>(entry->d_ino) != identity.inode)
            continue;
        const QByteArray name(entry->d_name);
        // These name the folder itself and its parent, never a renamed entry.
        if (name == "." || name == "..")
            continue;
        const QString candidate = QDir(folder).filePath(QFile::decodeName(name));
        // The full comparison also checks the device, rejecting an equal inode number from another
        // file system.
        if (identityOf(candidate) == identity)
            return candidate;
    }
    return std::nullopt;
}

// Accepts only a JSON string that parses wholly as an unsigned decimal; a JSON number or text such
// as "12a" gives nothing.
std::optional<quint64> number(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const quint64 n = value.toString().toULongLong(&ok);
    return ok ? std::optional<quint64>(n) : std::nullopt;
}

} // namespace

Result<QByteArray> FileReference::create(const QString& path)
{
    // From working folder /home/u, "notes/../a.txt" becomes "/home/u/a.txt".
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    int error = 0;
    const auto identity = identityOf(absolute, &error);
    // The reason is the system text for stat's errno, for example for a file that does not exist.
    if (!identity)
        return AttachmentError::referenceNotCreated(QFileInfo(absolute).fileName(), QString::fromLocal8Bit(std::strerror(error)));

    QJsonObject object;
    object.insert(QStringLiteral("kind"), kKind);
    object.insert(QStringLiteral("version"), kVersion);
    object.insert(QStringLiteral("path"), absolute);
    // As text: 64-bit numbers do not survive a JSON double.
    object.insert(QStringLiteral("device"), QString::number(identity->device));
    object.insert(QStringLiteral("inode"), QString::number(identity->inode));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Result<ResolvedFileReference> FileReference::resolve(const QByteArray& reference)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(reference, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return AttachmentError::referenceDamaged();
    const QJsonObject object = document.object();
    const auto device = number(object.value(QStringLiteral("device")));
    const auto inode = number(object.value(QStringLiteral("inode")));
    const QString path = object.value(QStringLiteral("path")).toString();
    // A missing version reads as 0 and an empty path is not absolute, so both count as damaged.
    if (object.value(QStringLiteral("kind")).toString() != kKind || object.value(QStringLiteral("version")).toInt() != kVersion
        || !device || !inode || !QDir::isAbsolutePath(path))
        return AttachmentError::referenceDamaged();

    const FileIdentity identity{*device, *inode};
    // Same path, same identity: the attached file is still there.
    if (identityOf(path) == identity)
        return ResolvedFileReference{path, false};
    // Only the recorded folder is searched; a move to another folder ends up stale at the old
    // path.
    if (auto moved = findInFolder(QFileInfo(path).absolutePath(), identity))
        return ResolvedFileReference{*moved, true};
    // Gone from where it was and not found nearby: for the user this is the same as a move,
    // and the remedy is the same too (attach it again).
    return ResolvedFileReference{path, true};
}

} // namespace pw
