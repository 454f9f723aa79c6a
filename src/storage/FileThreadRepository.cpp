#include "FileThreadRepository.h"

#include "AppStorageIdentity.h"
#include "FileError.h"
#include "StorageFiles.h"
#include "model/JsonScalars.h"
#include "model/ThreadJson.h"

#include <QDir>
#include <QCoroFuture>
#include <QStandardPaths>
#include <QtConcurrent>

#include <openssl/crypto.h>

#include <algorithm>

namespace pw {

namespace {

const QString recordExtension = QStringLiteral("thread");
const QString screenshotExtension = QStringLiteral("image");

// Old enough that no writer can still be working on it, even a long import.
constexpr std::chrono::hours staleTemporaryAge{1};

// Exactly "<upper-case UUID>.<extension>": the name this repository gives its own files.
bool isOwnFileName(QStringView name, const QString& extension)
{
    constexpr qsizetype idLength = 36;
    if (name.size() != idLength + 1 + extension.size() || name[idLength] != u'.'
        || name.sliced(idLength + 1) != extension)
        return false;
    const auto id = json::uuidFromText(name.first(idLength));
    return id && uuidText(*id) == name.first(idLength);
}

bool hasExtension(const QString& name, const QString& extension)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && QStringView(name).mid(dot + 1) == extension;
}

// Hands out one key fetched beforehand: a batch asks the key store once, not once per file.
class FetchedKey final : public KeyProviding {
public:
    explicit FetchedKey(QByteArray key) : m_key(std::move(key)) {}
    // Every copy handed out is wiped by its taker; this one must not outlive the batch either.
    ~FetchedKey() override
    {
        if (!m_key.isEmpty())
            OPENSSL_cleanse(m_key.data(), static_cast<std::size_t>(m_key.size()));
    }
    FetchedKey(const FetchedKey&) = delete;
    FetchedKey& operator=(const FetchedKey&) = delete;
    Result<QByteArray> loadOrCreateKey() override { return m_key; }
    VoidResult deleteKey() override { return {}; }

private:
    QByteArray m_key;
};

} // namespace

QString FileThreadRepository::defaultRoot()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(AppStorageIdentity::dataFolderName());
}

Result<std::unique_ptr<FileThreadRepository>> FileThreadRepository::create(std::optional<QString> root,
                                                                           EncryptionService encryption)
{
    QString folder = root ? *root : defaultRoot();
    if (folder.isEmpty())
        return FileError::noDataLocation();
    std::unique_ptr<FileThreadRepository> repository(
        new FileThreadRepository(QDir::cleanPath(folder), std::move(encryption)));
    if (auto created = repository->createFolders(); !created)
        return created.error();
    // The first job of the serial pool: done before any other operation reads the folders.
    (void)QtConcurrent::run(&repository->m_pool, &FileThreadRepository::removeStaleTemporariesNow, repository.get());
    return repository;
}

FileThreadRepository::FileThreadRepository(QString root, EncryptionService encryption)
    : m_root(std::move(root))
    , m_records(m_root + QStringLiteral("/Threads"))
    , m_screenshots(m_root + QStringLiteral("/Screenshots"))
    , m_encryption(std::move(encryption))
{
    m_pool.setMaxThreadCount(1);
    // The thread stays for the life of the repository instead of being restarted per call.
    m_pool.setExpiryTimeout(-1);
}

FileThreadRepository::~FileThreadRepository()
{
    m_pool.waitForDone();
}

QString FileThreadRepository::recordPath(const QUuid& id) const
{
    return m_records + QLatin1Char('/') + uuidText(id) + QLatin1Char('.') + recordExtension;
}

QString FileThreadRepository::screenshotPath(const QUuid& id) const
{
    return m_screenshots + QLatin1Char('/') + uuidText(id) + QLatin1Char('.') + screenshotExtension;
}

// ---- Coroutine entry points: each hands one job to the serial pool and waits for it.
// Each job is a named future whose arguments go through run() itself: g++ 12 destroys
// temporaries of a co_await expression (a lambda holding a parameter, a future) twice.

QCoro::Task<Result<QList<Thread>>> FileThreadRepository::loadAll()
{
    auto job = QtConcurrent::run(&m_pool, &FileThreadRepository::loadAllNow, this);
    co_return co_await job;
}

QCoro::Task<VoidResult> FileThreadRepository::save(Thread thread)
{
    auto job = QtConcurrent::run(&m_pool, &FileThreadRepository::saveNow, this, std::move(thread));
    co_return co_await job;
}

QCoro::Task<VoidResult> FileThreadRepository::deletePermanently(QUuid id)
{
    auto job = QtConcurrent::run(&m_pool, &FileThreadRepository::deleteRecordNow, this, id);
    co_return co_await job;
}

QCoro::Task<VoidResult> FileThreadRepository::saveScreenshot(QByteArray data, QUuid id)
{
    auto job = QtConcurrent::run(&m_pool, &FileThreadRepository::saveScreenshotNow, this, std::move(data), id);
    co_return co_await job;
}

QCoro::Task<VoidResult> FileThreadRepository::saveAll(QList<Thread> threads, QMap<QUuid, QByteArray> screenshots)
{
    auto job = QtConcurrent::run(&m_pool, &FileThreadRepository::saveAllNow, this, std::move(threads),
                                 std::move(screenshots));
    co_return co_await job;
}

QCoro::Task<Result<std::optional<QByteArray>>> FileThreadRepository::loadScreenshot(QUuid id)
{
    auto job = QtConcurrent::run(&m_pool, &FileThreadRepository::loadScreenshotNow, this, id);
    co_return co_await job;
}

QCoro::Task<VoidResult> FileThreadRepository::deleteScreenshot(QUuid id)
{
    auto job = QtConcurrent::run(&m_pool, &FileThreadRepository::deleteScreenshotNow, this, id);
    co_return co_await job;
}

QCoro::Task<VoidResult> FileThreadRepository::eraseAll()
{
    auto job = QtConcurrent::run(&m_pool, &FileThreadRepository::eraseAllNow, this);
    co_return co_await job;
}

// ---- The work itself, on the pool thread.

VoidResult FileThreadRepository::createFolders() const
{
    if (auto made = StorageFiles::createPrivateFolder(m_root); !made)
        return made;
    if (auto made = StorageFiles::createPrivateFolder(m_records); !made)
        return made;
    return StorageFiles::createPrivateFolder(m_screenshots);
}

void FileThreadRepository::removeStaleTemporariesNow() const
{
    // A writer that dies between writing its temporary and renaming it leaves the temporary
    // behind; nothing else would ever remove it.
    StorageFiles::removeStaleTemporaries(
        m_records, [](QStringView name) { return isOwnFileName(name, recordExtension); }, staleTemporaryAge);
    StorageFiles::removeStaleTemporaries(
        m_screenshots, [](QStringView name) { return isOwnFileName(name, screenshotExtension); }, staleTemporaryAge);
}

Result<QList<Thread>> FileThreadRepository::loadAllNow() const
{
    auto names = StorageFiles::listVisibleNames(m_records);
    if (!names)
        return names.error();

    QList<Thread> threads;
    for (const QString& name : names.value()) {
        if (!hasExtension(name, recordExtension))
            continue;
        // A record that cannot be read, opened or decoded is left on disk as it is and skipped.
        auto box = StorageFiles::readWhole(m_records + QLatin1Char('/') + name);
        if (!box)
            continue;
        auto json = m_encryption.decrypt(box.value());
        if (!json)
            continue;
        auto thread = ThreadJson::fromJson(json.value());
        if (!thread)
            continue;
        threads.append(std::move(thread).value());
    }
    std::stable_sort(threads.begin(), threads.end(),
                     [](const Thread& a, const Thread& b) { return a.updatedAt > b.updatedAt; });
    return threads;
}

VoidResult FileThreadRepository::saveNow(const Thread& thread) const
{
    return sealAndWrite(recordPath(thread.id), ThreadJson::toJson(thread));
}

VoidResult FileThreadRepository::saveScreenshotNow(const QByteArray& data, const QUuid& id) const
{
    return sealAndWrite(screenshotPath(id), data);
}

VoidResult FileThreadRepository::saveAllNow(const QList<Thread>& threads, const QMap<QUuid, QByteArray>& screenshots) const
{
    if (threads.isEmpty() && screenshots.isEmpty())
        return {};
    auto key = m_encryption.provider()->loadOrCreateKey();
    if (!key)
        return key.error();
    const EncryptionService sealing(std::make_shared<FetchedKey>(std::move(key).value()));
    // One sealed box at a time is in memory: each goes to its temporary file straight away.
    StorageFiles::AtomicBatch batch;
    auto add = [&](const QString& path, const QByteArray& plaintext) -> VoidResult {
        auto box = sealing.encrypt(plaintext);
        if (!box)
            return box.error();
        return batch.add(path, box.value());
    };
    // Screenshots first, so that every record lands after the screenshot it names.
    for (auto it = screenshots.cbegin(); it != screenshots.cend(); ++it) {
        if (auto added = add(screenshotPath(it.key()), it.value()); !added)
            return added;
    }
    for (const Thread& thread : threads) {
        if (auto added = add(recordPath(thread.id), ThreadJson::toJson(thread)); !added)
            return added;
    }
    return batch.commit();
}

VoidResult FileThreadRepository::deleteRecordNow(const QUuid& id) const
{
    return StorageFiles::removeIfPresent(recordPath(id));
}

VoidResult FileThreadRepository::deleteScreenshotNow(const QUuid& id) const
{
    return StorageFiles::removeIfPresent(screenshotPath(id));
}

VoidResult FileThreadRepository::sealAndWrite(const QString& path, const QByteArray& plaintext) const
{
    auto box = m_encryption.encrypt(plaintext);
    if (!box)
        return box.error();
    return StorageFiles::writeAtomically(path, box.value());
}

Result<std::optional<QByteArray>> FileThreadRepository::loadScreenshotNow(const QUuid& id) const
{
    const QString path = screenshotPath(id);
    if (!StorageFiles::exists(path))
        return std::optional<QByteArray>();
    auto box = StorageFiles::readWhole(path);
    if (!box)
        return box.error();
    auto image = m_encryption.decrypt(box.value());
    if (!image)
        return image.error();
    return std::optional<QByteArray>(std::move(image).value());
}

VoidResult FileThreadRepository::eraseAllNow() const
{
    // Files first, then the key: a key deleted while files remained would orphan them.
    if (auto removed = StorageFiles::removeIfPresent(m_root); !removed)
        return removed;
    if (auto forgotten = m_encryption.provider()->deleteKey(); !forgotten)
        return forgotten;
    return createFolders();
}

} // namespace pw
