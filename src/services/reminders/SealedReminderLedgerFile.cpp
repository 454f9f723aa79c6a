/*
 * Loads and saves the reminder ledger as one encrypted file. load and save copy the path and
 * encryption service into a job on the object's single-thread pool, and the coroutine resumes with
 * that job's result. read and write do the file and key work synchronously. A missing file reads
 * as an empty ledger, and saving an empty ledger deletes the file, so the two agree. The
 * destructor waits for queued jobs.
 */
#include "SealedReminderLedgerFile.h"

#include "ReminderError.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace pw {

namespace {

// Owner read and write only, given to the ledger file.
constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Execute is included so the owner can enter the folder and reach the file.
constexpr auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Succeeds at once when the folder exists; otherwise creates missing parents with default
// permissions, then the last folder itself owner-only.
VoidResult makeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return {};
    if (!QDir().mkpath(info.dir().absolutePath()) || !QDir().mkdir(folder, ownerOnlyFolder))
        return ReminderError::ledgerFileFailed(QStringLiteral("cannot create %1").arg(folder));
    return {};
}

} // namespace

SealedReminderLedgerFile::SealedReminderLedgerFile(QString path, EncryptionService encryption)
    : m_path(std::move(path)), m_encryption(std::move(encryption)), m_pool(std::make_unique<QThreadPool>())
{
    // One thread runs jobs strictly one after another, so a load never overlaps a save.
    m_pool->setMaxThreadCount(1);
}

SealedReminderLedgerFile::~SealedReminderLedgerFile()
{
    // Blocks until every queued read or write has run, so a save asked for just before destruction
    // still reaches the disk.
    m_pool->waitForDone();
}

QCoro::Task<Result<ReminderLedger>> SealedReminderLedgerFile::load()
{
    // The job holds copies of the path and encryption service, not this object's members, while it
    // runs on the pool thread.
    QFuture<Result<ReminderLedger>> job =
        QtConcurrent::run(m_pool.get(), [path = m_path, encryption = m_encryption] { return read(path, encryption); });
    co_return co_await job;
}

QCoro::Task<VoidResult> SealedReminderLedgerFile::save(ReminderLedger ledger)
{
    QFuture<VoidResult> job = QtConcurrent::run(
        m_pool.get(), [path = m_path, encryption = m_encryption, ledger = std::move(ledger)] {
            return write(path, encryption, ledger);
        });
    co_return co_await job;
}

Result<ReminderLedger> SealedReminderLedgerFile::read(const QString& path, const EncryptionService& encryption)
{
    QFile file(path);
    // A missing file is not an error; it reads as an empty ledger.
    if (!file.exists())
        return ReminderLedger{};
    if (!file.open(QIODevice::ReadOnly))
        return ReminderError::ledgerFileFailed(file.errorString());
    const QByteArray box = file.readAll();
    // readAll itself signals no failure, so the device error is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        return ReminderError::ledgerFileFailed(file.errorString());
    // Decryption errors are passed on unchanged.
    Result<QByteArray> plain = encryption.decrypt(box);
    if (!plain)
        return plain.error();
    return decodeLedger(*plain);
}

VoidResult SealedReminderLedgerFile::write(const QString& path, const EncryptionService& encryption,
                                           const ReminderLedger& ledger)
{
    if (ledger.isEmpty()) {
        // Nothing left to remind of: no file, and no need for the key.
        if (QFile::exists(path) && !QFile::remove(path))
            return ReminderError::ledgerFileFailed(QStringLiteral("cannot remove %1").arg(path));
        return {};
    }
    // Encrypting first means a key failure returns before the disk is touched, leaving the old
    // file as it was.
    Result<QByteArray> box = encryption.encrypt(encodeLedger(ledger));
    if (!box)
        return box.error();
    if (VoidResult folder = makeFolder(QFileInfo(path).absolutePath()); !folder)
        return folder;

    // QSaveFile writes to a temporary file and renames it over the ledger only on commit, so a
    // failure at any earlier step keeps the previous file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return ReminderError::ledgerFileFailed(file.errorString());
    // Applies to the temporary file that commit() renames into place.
    file.setPermissions(ownerOnlyFile);
    // A short write counts as failure and commit is not attempted; the uncommitted temporary file
    // is discarded.
    if (file.write(*box) != box->size() || !file.commit())
        return ReminderError::ledgerFileFailed(file.errorString());
    return {};
}

} // namespace pw
