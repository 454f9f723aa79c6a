/*
 * Tests backup export and import on AppState, using the fixture's fake repository, sealing and
 * reminders. Export must write every thread plus only the screenshots found on disk, seal once off
 * the main thread, and leave an existing destination untouched when it fails. Import decrypts with
 * the fake sealing, merges threads by identifier in one repository batch together with the
 * screenshots, then reloads and sets the creature mood from the active count without scheduling
 * reminders. Rejected imports and imports stopped partway are checked for exactly what they leave
 * behind.
 */
#include "AppStateFixture.h"

#include "model/AppStateError.h"

#include <QFile>
#include <QTemporaryDir>

using namespace pw;
using namespace pw::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// One password shared by the sealing helpers and the state calls; it is long enough to pass the
// eight-character check.
constexpr auto password = "correct horse";

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so comparisons against expected contents fail
    // instead of erroring.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An ASSERT here only returns from this helper; the calling test keeps running after a failed
    // open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class AppStateBackup : public AppStateFixture {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes a backup file holding the given content, sealed the way the fake reads it.
    QString backupFile(const QList<Thread>& threads, const QMap<QUuid, QByteArray>& shots = {})
    {
        BackupContent content;
        content.createdAt = now;
        content.threads = threads;
        content.screenshots = shots;
        const QString file = path(u"in.pocketwispbackup"_s);
        // Seals with the fake directly, then resets calls and calledOnMainThread, so later
        // assertions count only what importBackup does.
        writeFile(file, sealing->encrypt(content, QString::fromLatin1(password)).value());
        sealing->calls = 0;
        sealing->calledOnMainThread = false;
        return file;
    }
};

TEST_F(AppStateBackup, ExportCarriesEveryThreadAndTheScreenshotsOnDisk)
{
    Thread withShot = makeThread(ThreadStatus::active, 100);
    withShot.screenshotID = QUuid::createUuid();
    Thread sharingShot = makeThread(ThreadStatus::archived, 90);
    // Two threads share one screenshot id and a third points at a file the repository lacks, so
    // the exported map should hold exactly one entry.
    sharingShot.screenshotID = withShot.screenshotID;
    Thread missingShot = makeThread(ThreadStatus::deleted, 80);
    missingShot.screenshotID = QUuid::createUuid();
    missingShot.deletedAt = now;
    repository->screenshotFiles.insert(*withShot.screenshotID, "png bytes");
    loadWith({withShot, sharingShot, missingShot, makeThread(ThreadStatus::completed, 70)});
    // Moving the clock after loading lets createdAt show that it is stamped at export time.
    now = now.addingSeconds(42);

    const QString file = path(u"out.pocketwispbackup"_s);
    auto result = await(state->exportBackup(QString::fromLatin1(password), file));
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    // The key derivation never runs on the main thread.
    EXPECT_EQ(sealing->calls, 1);
    EXPECT_FALSE(sealing->calledOnMainThread);

    auto content = sealing->decrypt(readFile(file), QString::fromLatin1(password));
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(content->version, 1);
    EXPECT_EQ(content->createdAt, now);
    // The exported list equals the state's whole list, deleted and completed threads included.
    EXPECT_EQ(content->threads, state->threads());
    EXPECT_EQ(content->screenshots, (QMap<QUuid, QByteArray>{{*withShot.screenshotID, "png bytes"}}));
}

TEST_F(AppStateBackup, EmptyStoreRoundTrips)
{
    const QString file = path(u"empty.pocketwispbackup"_s);
    ASSERT_TRUE(await(state->exportBackup(QString::fromLatin1(password), file)).ok());
    auto content = sealing->decrypt(readFile(file), QString::fromLatin1(password));
    ASSERT_TRUE(content.ok());
    EXPECT_TRUE(content->threads.isEmpty());
    EXPECT_TRUE(content->screenshots.isEmpty());

    // A non-idle mood is set first so the import must recompute it; with no active threads it
    // comes back to idle.
    state->setCreatureState(CreatureState::returning);
    ASSERT_TRUE(await(state->importBackup(QString::fromLatin1(password), file)).ok());
    EXPECT_TRUE(state->threads().isEmpty());
    EXPECT_TRUE(repository->records.isEmpty());
    EXPECT_EQ(state->creatureState(), CreatureState::idle);
}

TEST_F(AppStateBackup, FailedExportLeavesTheDestinationAsItWas)
{
    Thread t = makeThread(ThreadStatus::active, 1);
    t.screenshotID = QUuid::createUuid();
    loadWith({t});
    const QString file = path(u"existing.pocketwispbackup"_s);
    writeFile(file, "previous backup");

    // A seven-character password.
    auto weak = await(state->exportBackup(u"1234567"_s, file));
    // The length check fails before anything is written, so the earlier file contents survive.
    ASSERT_FALSE(weak.ok());
    EXPECT_EQ(weak.error().errorDescription(), u"Use at least eight characters for the backup password."_s);
    EXPECT_EQ(readFile(file), QByteArray("previous backup"));

    // An unreadable screenshot stops the export before anything is sealed.
    repository->failWith(RepoOp::loadScreenshot, storageError(u"The screenshot could not be opened."_s));
    // Reset so that the zero below shows the failed screenshot read stopped the export before
    // sealing began.
    sealing->calls = 0;
    auto unreadable = await(state->exportBackup(QString::fromLatin1(password), file));
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error().errorDescription(), u"The screenshot could not be opened."_s);
    EXPECT_EQ(sealing->calls, 0);
    EXPECT_EQ(readFile(file), QByteArray("previous backup"));

    EXPECT_FALSE(QFile::exists(path(u"never.pocketwispbackup"_s)));
    // Export failures reach the caller only; they leave the state's error message unset.
    EXPECT_EQ(state->errorMessage(), std::nullopt);
}

TEST_F(AppStateBackup, WriteFailureReachesTheCaller)
{
    auto result = await(state->exportBackup(QString::fromLatin1(password), path(u"missing-folder/out.pocketwispbackup"_s)));
    ASSERT_FALSE(result.ok());
    // The parent folder does not exist, so the write fails with backupUnwritable and the message
    // names the file.
    EXPECT_TRUE(result.error().is(ErrorDomain::AppState, static_cast<int>(AppStateErrorCode::backupUnwritable)));
    EXPECT_TRUE(result.error().errorDescription().contains(u"out.pocketwispbackup"_s));
}

TEST_F(AppStateBackup, ImportMergesByIdentifierAndSchedulesNothing)
{
    Thread shared = makeThread(ThreadStatus::active, 100, u"local version"_s);
    Thread localOnly = makeThread(ThreadStatus::archived, 90);
    Thread oldScreenshotOwner = makeThread(ThreadStatus::active, 80);
    oldScreenshotOwner.screenshotID = QUuid::createUuid();
    repository->screenshotFiles.insert(*oldScreenshotOwner.screenshotID, "old image");
    loadWith({shared, localOnly, oldScreenshotOwner});

    Thread backupVersion = shared;
    backupVersion.note = u"backup version"_s;
    backupVersion.status = ThreadStatus::completed;
    backupVersion.completedAt = Instant::fromReferenceSeconds(150);
    backupVersion.updatedAt = Instant::fromReferenceSeconds(150);
    Thread imported = makeThread(ThreadStatus::deleted, 10);
    imported.deletedAt = Instant::fromReferenceSeconds(1);   // long expired: no purge on import
    imported.reminder = ThreadReminder{now.addingSeconds(60), u"thread-IMPORTED"_s};
    // The backup replaces shared, adds imported, overwrites oldScreenshotOwner's image and brings
    // one new screenshot; localOnly and oldScreenshotOwner's record stay as they were.
    const QString file = backupFile({backupVersion, imported},
                                    {{*oldScreenshotOwner.screenshotID, "new image"}, {QUuid::createUuid(), "other"}});

    auto result = await(state->importBackup(QString::fromLatin1(password), file));
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();

    ASSERT_EQ(state->threads().size(), 4);
    EXPECT_EQ(stored(shared.id), backupVersion);
    EXPECT_EQ(stored(localOnly.id), localOnly);
    EXPECT_EQ(stored(imported.id), imported);
    EXPECT_EQ(stored(oldScreenshotOwner.id), oldScreenshotOwner);
    EXPECT_EQ(repository->screenshotFiles.value(*oldScreenshotOwner.screenshotID), QByteArray("new image"));
    // Two files: the overwritten image plus the one under the new id.
    EXPECT_EQ(repository->screenshotFiles.size(), 2);
    // The list is reloaded from the repository, newest first.
    EXPECT_EQ(state->threads().first().id, shared.id);
    // The imported thread keeps its reminder in the store, yet nothing is scheduled for it.
    EXPECT_TRUE(reminders->untouched());
    EXPECT_FALSE(sealing->calledOnMainThread);
    // After the merge only oldScreenshotOwner is still active, and that count gives backpack.
    EXPECT_EQ(state->creatureState(), CreatureState::backpack);
    // Every file in one batch, then the reload.
    EXPECT_EQ(repository->operations(), (std::vector{RepoOp::saveAll, RepoOp::loadAll}));
}

TEST_F(AppStateBackup, MoodAfterImportFollowsTheActiveCount)
{
    // Six active threads give full and three give backpack; the two completed threads added each
    // round do not count.
    for (const auto& [count, mood] : {std::pair{6, CreatureState::full}, std::pair{3, CreatureState::backpack}}) {
        SCOPED_TRACE(count);
        // A fresh repository and state for each round, so the previous import cannot change the
        // count.
        repository = std::make_shared<FakeThreadRepository>();
        makeState(true);
        const QString file = backupFile(makeThreads(count) + makeThreads(2, ThreadStatus::completed));
        ASSERT_TRUE(await(state->importBackup(QString::fromLatin1(password), file)).ok());
        EXPECT_EQ(state->creatureState(), mood);
        EXPECT_EQ(state->activeThreads().size(), count);
    }
}

TEST_F(AppStateBackup, RejectedImportChangesNothing)
{
    const Thread local = makeThread(ThreadStatus::active, 1);
    loadWith({local});
    const auto recordsBefore = repository->records;
    const QString file = backupFile(makeThreads(3), {{QUuid::createUuid(), "img"}});

    auto wrong = await(state->importBackup(u"wrong password"_s, file));
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().errorDescription(), u"The password is incorrect or the backup is damaged."_s);

    auto missing = await(state->importBackup(QString::fromLatin1(password), path(u"nope.pocketwispbackup"_s)));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is(ErrorDomain::AppState, static_cast<int>(AppStateErrorCode::backupUnreadable)));

    // Neither the wrong password nor the missing file reached the repository at all.
    EXPECT_TRUE(repository->calls.empty());
    EXPECT_EQ(repository->records, recordsBefore);
    EXPECT_TRUE(repository->screenshotFiles.isEmpty());
    EXPECT_EQ(state->threads(), QList<Thread>{local});
    EXPECT_EQ(state->errorMessage(), std::nullopt);
}

TEST_F(AppStateBackup, ImportStoppedMidwayKeepsWhatWasWrittenButDoesNotReload)
{
    const QUuid shotId = QUuid::createUuid();
    const QList<Thread> threads = makeThreads(2);
    const QString file = backupFile(threads, {{shotId, "img"}});
    // How many files the batch wrote before it failed: the screenshot goes first.
    struct Case {
        int written;
        qsizetype screenshots;
        QList<QUuid> records;
    };
    // Because the screenshot is written first, failing after 0 writes leaves nothing, after 1 only
    // the screenshot, and after 2 the screenshot and the first thread.
    for (const Case& c : {Case{0, 0, {}}, Case{1, 1, {}}, Case{2, 1, {threads[0].id}}}) {
        SCOPED_TRACE(c.written);
        repository = std::make_shared<FakeThreadRepository>();
        makeState(true);
        loadWith({});
        repository->failBatchAfter(c.written, storageError(u"disk full"_s));

        auto result = await(state->importBackup(QString::fromLatin1(password), file));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().errorDescription(), u"disk full"_s);
        EXPECT_EQ(repository->screenshotFiles.size(), c.screenshots);
        EXPECT_EQ(repository->records.keys(), c.records);
        // Only saveAll ran: a failed batch skips the reload, so the in-memory list stays empty
        // even though some files were written.
        EXPECT_EQ(repository->operations(), std::vector{RepoOp::saveAll});
        EXPECT_TRUE(state->threads().isEmpty());
    }
}
