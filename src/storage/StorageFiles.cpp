#include "StorageFiles.h"

#include "FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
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

// A rename is durable only once the folder entry is on disk too. Best effort: the new file
// is complete either way.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void syncFolderOf(const QString& path)
{
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
}

// Zero, or the errno of the failed write.
int writeFully(int fd, const QByteArray& data)
{
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        next += written;
        left -= written;
    }
    return 0;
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

namespace {

// The name a temporary stands for, when `name` has the form of one.
std::optional<QStringView> targetOfTemporary(QStringView name)
{
    constexpr qsizetype randomPart = 6;
    if (name.size() <= randomPart + 1 || name[name.size() - randomPart - 1] != u'.')
        return std::nullopt;
    for (QChar c : name.last(randomPart)) {
        const bool alphanumeric = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!alphanumeric)
            return std::nullopt;
    }
    QStringView target = name.chopped(randomPart + 1);
    if (target.startsWith(u'.'))
        target = target.sliced(1);
    return target;
}

} // namespace

int removeStaleTemporaries(const QString& folder, const std::function<bool(QStringView)>& isTarget,
                           std::chrono::seconds minimumAge)
{
    std::error_code ec;
    fs::directory_iterator it(toPath(folder), ec);
    if (ec)
        return 0;
    const auto changedBefore = fs::file_time_type::clock::now() - minimumAge;
    int removed = 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().native()));
        const auto target = targetOfTemporary(name);
        if (!target || !isTarget(*target))
            continue;
        std::error_code entryError;
        if (!fs::is_regular_file(fs::symlink_status(it->path(), entryError)) || entryError)
            continue;
        const auto changed = fs::last_write_time(it->path(), entryError);
        if (entryError || changed > changedBefore)
            continue;
        if (::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

AtomicBatch::~AtomicBatch()
{
    for (std::size_t i = m_renamed; i < m_pending.size(); ++i)
        ::unlink(m_pending[i].temporary.constData());
}

VoidResult AtomicBatch::add(const QString& path, const QByteArray& data)
{
    // Hidden, so that a folder listing never takes a leftover for a file of its own.
    const QFileInfo target(path);
    QByteArray temporary = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName())
        + QByteArrayLiteral(".XXXXXX");
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);   // O_EXCL, owner-only
    if (fd < 0)
        return FileError::writeFile(path, errnoReason(errno));
    int error = ::fchmod(fd, 0600) == 0 ? writeFully(fd, data) : errno;
    if (error == 0) {
        // Starts the transfer now, so the disk works while the next file is prepared and the
        // flush in commit() has little left to wait for.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return FileError::writeFile(path, errnoReason(error));
    }
    m_pending.push_back({path, std::move(temporary)});
    return {};
}

VoidResult AtomicBatch::commit()
{
    // Every file is whole on disk before any of them replaces an old one. One flush per file
    // rather than one syncfs(): the wait stays bounded by this batch's own data, not by
    // whatever else the file system has yet to write, and an error names its file.
    for (std::size_t i = m_renamed; i < m_pending.size(); ++i) {
        const Pending& file = m_pending[i];
        const int fd = ::open(file.temporary.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return FileError::writeFile(file.path, errnoReason(errno));
        const int error = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        if (error != 0)
            return FileError::writeFile(file.path, errnoReason(error));
    }

    // A folder is flushed before the first rename into the next one: after a crash, files of a
    // later folder never stand without those of an earlier one.
    QByteArray unsynced;
    for (; m_renamed < m_pending.size(); ++m_renamed) {
        const Pending& file = m_pending[m_renamed];
        const QByteArray target = QFile::encodeName(file.path);
        const QByteArray folder = folderOf(target);
        if (!unsynced.isEmpty() && unsynced != folder) {
            syncFolder(unsynced);
            unsynced.clear();
        }
        if (::rename(file.temporary.constData(), target.constData()) != 0) {
            const int error = errno;
            if (!unsynced.isEmpty())
                syncFolder(unsynced);
            return FileError::writeFile(file.path, errnoReason(error));
        }
        unsynced = folder;
    }
    if (!unsynced.isEmpty())
        syncFolder(unsynced);
    return {};
}

} // namespace pw::StorageFiles
