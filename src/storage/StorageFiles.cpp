#include "StorageFiles.h"

#include "FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pw::StorageFiles {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString reason(const std::error_code& ec)
{
    return QString::fromLocal8Bit(ec.message());
}

QString errnoReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The rename is durable only once the folder entry is on disk too. Best effort: the new
// file is complete either way.
void syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

VoidResult createPrivateFolder(const QString& path)
{
    const fs::path folder = toPath(path);
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return {};
    if (folder.has_parent_path()) {
        fs::create_directories(folder.parent_path(), ec);
        if (ec)
            return FileError::createFolder(path, reason(ec));
    }
    if (::mkdir(folder.c_str(), 0700) != 0) {
        const int error = errno;
        // Someone else may have made it meanwhile; only a folder will do.
        if (!(error == EEXIST && fs::is_directory(folder, ec)))
            return FileError::createFolder(path, errnoReason(error));
    }
    return {};
}

Result<QStringList> listVisibleNames(const QString& folder)
{
    std::error_code ec;
    fs::directory_iterator it(toPath(folder), ec);
    if (ec)
        return FileError::listFolder(folder, reason(ec));
    QStringList names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return FileError::listFolder(folder, reason(ec));
        const std::string name = it->path().filename().native();
        if (!name.empty() && name.front() != '.')
            names.append(QFile::decodeName(QByteArray::fromStdString(name)));
    }
    if (ec)
        return FileError::listFolder(folder, reason(ec));
    return names;
}

bool exists(const QString& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(toPath(path), ec));
}

Result<QByteArray> readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileError::readFile(path, file.errorString());
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FileError::readFile(path, file.errorString());
    return data;
}

VoidResult writeAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileError::writeFile(path, file.errorString());
    if (::fchmod(file.handle(), 0600) != 0) {
        // Returning without commit() discards the temporary file.
        return FileError::writeFile(path, errnoReason(errno));
    }
    if (file.write(data) != data.size())
        return FileError::writeFile(path, file.errorString());
    if (!file.commit())
        return FileError::writeFile(path, file.errorString());
    syncFolderOf(path);
    return {};
}

VoidResult removeIfPresent(const QString& path)
{
    const fs::path target = toPath(path);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return FileError::remove(path, reason(ec));
    if (!fs::exists(status))
        return {};
    fs::remove_all(target, ec);
    if (ec)
        return FileError::remove(path, reason(ec));
    return {};
}

} // namespace pw::StorageFiles
