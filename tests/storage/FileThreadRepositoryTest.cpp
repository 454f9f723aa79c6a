/*
 * Checks FileThreadRepository through the shared fixture, which supplies a temporary root, a
 * repository on it and the in-memory key provider it seals with. Records are sealed thread JSON
 * under Threads as upper-case UUID plus ".thread", screenshots are sealed bytes under Screenshots,
 * files are mode 0600 and folders 0700. Each repository call returns a pending result that
 * test::await resolves; the tests rely on calls running one after another on a single worker, in
 * the order they were started. Further cases cover loading order, damaged and misnamed records,
 * batches, erasing, a missing key, construction and the clean-up of leftover temporaries.
 */
#include "StorageTestSupport.h"

#include "storage/AppStorageIdentity.h"
#include "storage/EncryptionError.h"
#include "storage/FileError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <chrono>
#include <filesystem>

namespace pw {
namespace {

using test::makeThread;
using test::modeOf;
using test::readFile;
using test::writeFile;

// The empty subclass only gives these tests their suite name; root, repository, keys and the
// helpers come from the fixture.
class FileThreadRepositoryTest : public test::RepositoryFixture {};

TEST_F(FileThreadRepositoryTest, SavedThreadsComeBackNewestFirst)
{
    // The second argument of makeThread is the update time in reference seconds, which sets the
    // loading order.
    Thread thread = makeThread("Draft the reply", 1000);
    thread.nextAction = QStringLiteral("Send it");
    thread.project = QStringLiteral("Inbox");
    thread.context.applicationName = QStringLiteral("Mail");
    thread.screenshotID = QUuid::createUuid();
    save(thread);
    const Thread newer = makeThread("Newer", 2000);
    save(newer);

    const QList<Thread> loaded = loadAll();
    ASSERT_EQ(loaded.size(), 2);
    // Whole-thread equality, so the optional fields set above must survive the JSON and encryption
    // round trip.
    EXPECT_EQ(loaded[0], newer);
    EXPECT_EQ(loaded[1], thread);
}

TEST_F(FileThreadRepositoryTest, FilesAreSealedOwnerOnlyAndNamedByUpperCaseId)
{
    const Thread thread = makeThread("secret words in the note", 1000);
    save(thread);
    const QUuid shotId = QUuid::createUuid();
    ASSERT_TRUE(test::await(repository->saveScreenshot("PNG image bytes", shotId)).ok());

    // Exactly one entry: the save leaves no temporary file in the folder.
    EXPECT_EQ(recordFiles(), QStringList{uuidText(thread.id) + ".thread"});
    EXPECT_EQ(uuidText(thread.id), uuidText(thread.id).toUpper());
    // 0600 is read and write for the owner only; the folders below must be 0700.
    EXPECT_EQ(modeOf(recordPath(thread.id)), 0600);
    EXPECT_EQ(modeOf(screenshotPath(shotId)), 0600);
    // The empty suffix checks root itself.
    for (const char* folder : {"", "/Threads", "/Screenshots"})
        EXPECT_EQ(modeOf(root + folder), 0700) << folder;

    const QByteArray record = readFile(recordPath(thread.id));
    EXPECT_FALSE(record.contains("secret words")) << "plaintext must never reach the disk";
    // A second service over the same provider opens the file to exactly the thread's JSON, so the
    // record is that JSON sealed and nothing more.
    EXPECT_EQ(EncryptionService(keys).decrypt(record).value(), ThreadJson::toJson(thread));
    EXPECT_FALSE(readFile(screenshotPath(shotId)).contains("PNG image bytes"));
    EXPECT_EQ(repository->dataDirectory(), root);
}

TEST_F(FileThreadRepositoryTest, EmptyFolderGivesEmptyList)
{
    auto loaded = test::await(repository->loadAll());
    ASSERT_TRUE(loaded.ok());
    EXPECT_TRUE(loaded.value().isEmpty());
}

// Each of these holds a perfectly good sealed record; only its name keeps it out.
TEST_F(FileThreadRepositoryTest, OnlyVisibleDotThreadFilesAreRecords)
{
    const Thread kept = makeThread("kept", 1000);
    save(kept);
    const QString threads = root + "/Threads/";
    const QStringList ignoredNames = {
        QStringLiteral(".%1.thread").arg(uuidText(QUuid::createUuid())),  // hidden
        QStringLiteral("%1.THREAD").arg(uuidText(QUuid::createUuid())),   // extension in upper case
        QStringLiteral("%1.Thread").arg(uuidText(QUuid::createUuid())),
        QStringLiteral("%1.thread.bak").arg(uuidText(QUuid::createUuid())),
        QStringLiteral("notes.txt"),
        QStringLiteral("thread"),
    };
    // Each ignored file holds a valid thread updated at 5000, so if any were read it would sort
    // first and raise the count above one.
    for (const QString& name : ignoredNames)
        writeFile(threads + name, sealedRecord(makeThread("ignored " + name, 5000)));

    const QList<Thread> loaded = loadAll();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0], kept);
}

TEST_F(FileThreadRepositoryTest, DamagedRecordsAreSkippedAndLeftAsTheyAre)
{
    const Thread good = makeThread("good", 1000);
    save(good);
    const QByteArray wholeRecord = sealedRecord(makeThread("whole", 2000));

    const QByteArray notAThread = EncryptionService(keys).encrypt(R"({"note":"no id or dates"})").value();
    const QByteArray notJson = EncryptionService(keys).encrypt("not json at all").value();
    // 300 bytes filled as 75 random 32-bit words.
    QByteArray randomBytes(300, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(randomBytes.data()), randomBytes.size() / 4);

    struct Damaged {
        const char* what;
        QByteArray content;
    };
    const Damaged damaged[] = {
        {"truncated to 10 bytes", wholeRecord.left(10)},
        {"truncated by one byte", wholeRecord.left(wholeRecord.size() - 1)},
        {"random bytes", randomBytes},
        {"empty", QByteArray()},
        {"sealed under another key",
         EncryptionService(std::make_shared<test::InMemoryKeyProvider>()).encrypt(ThreadJson::toJson(good)).value()},
        {"sealed JSON that is not a thread", notAThread},
        {"sealed text that is not JSON", notJson},
    };
    QMap<QString, QByteArray> written;
    for (const auto& d : damaged) {
        // Each goes under a fresh, valid record name, so only its content can make the repository
        // skip it.
        const QString path = recordPath(QUuid::createUuid());
        writeFile(path, d.content);
        written.insert(path, d.content);
    }
    // A folder with a record's name cannot be read either.
    ASSERT_TRUE(QDir().mkdir(recordPath(QUuid::createUuid())));

    const QList<Thread> loaded = loadAll();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0], good);
    // Loading must leave each damaged file byte for byte as written.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        EXPECT_EQ(readFile(it.key()), it.value()) << "damaged records are never changed";
}

TEST_F(FileThreadRepositoryTest, EqualUpdateTimesKeepTheFolderListingOrder)
{
    QMap<QUuid, double> updatedAt;
    for (int i = 0; i < 8; ++i) {
        // i = 0, 3 and 6 get 3000 and the other five get 2000, giving ties in both groups.
        const double when = (i % 3 == 0) ? 3000 : 2000;
        const Thread thread = makeThread(QStringLiteral("thread %1").arg(i), when);
        updatedAt.insert(thread.id, when);
        save(thread);
    }
    save(makeThread("oldest", 1000));

    // The order the file system lists the folder in, which is what ties fall back on.
    QList<QUuid> listing;
    // The directory iterator's order is not specified, so the expected order is built from the
    // listing itself; the stem drops ".thread" to leave the UUID.
    for (const auto& entry : std::filesystem::directory_iterator(QFile::encodeName(root + "/Threads").toStdString()))
        listing.append(QUuid::fromString(QString::fromStdString(entry.path().stem().string())));
    QList<QUuid> expected;
    // Newest group first, each group kept in listing order: a sort on update time that keeps ties
    // in the order they were listed.
    for (const double when : {3000.0, 2000.0}) {
        for (const QUuid& id : listing) {
            // The "oldest" thread is not in the map, so its value is 0 and it never matches either
            // group.
            if (updatedAt.value(id) == when)
                expected.append(id);
        }
    }

    const QList<Thread> loaded = loadAll();
    ASSERT_EQ(loaded.size(), 9);
    QList<QUuid> order;
    for (const Thread& t : loaded)
        order.append(t.id);
    EXPECT_EQ(order.mid(0, 8), expected);
    EXPECT_EQ(loaded.last().note, QStringLiteral("oldest"));
}

TEST_F(FileThreadRepositoryTest, SavingTwiceLeavesOneFileWithTheSecondContent)
{
    Thread thread = makeThread("first", 1000);
    save(thread);
    thread.note = QStringLiteral("second");
    // A later update time alone would not prove replacement; the single file below does.
    thread.updatedAt = Instant::fromReferenceSeconds(1100);
    save(thread);

    EXPECT_EQ(recordFiles(), QStringList{uuidText(thread.id) + ".thread"});
    const QList<Thread> loaded = loadAll();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0], thread);
}

TEST_F(FileThreadRepositoryTest, BatchSavesEveryFileAndReplacesById)
{
    const Thread kept = makeThread("not in the batch", 500);
    save(kept);
    Thread replaced = makeThread("old version", 1000);
    save(replaced);
    const QUuid oldShot = QUuid::createUuid();
    ASSERT_TRUE(test::await(repository->saveScreenshot("old image", oldShot)).ok());
    // Counted before the batch so the batch's own key fetches can be isolated.
    const int keyLoadsBefore = keys->loads();

    replaced.note = QStringLiteral("new version");
    replaced.updatedAt = Instant::fromReferenceSeconds(3000);
    const Thread added = makeThread("added", 2000);
    const Thread firstOfTwo = makeThread("first of two with one id", 1500);
    // Two entries in one batch share an id; the later one must be the one stored.
    Thread secondOfTwo = firstOfTwo;
    secondOfTwo.note = QStringLiteral("second of two with one id");
    const QUuid newShot = QUuid::createUuid();
    // The first list is threads, the second pairs screenshot ids with image bytes; oldShot already
    // exists and is overwritten.
    auto saved = test::await(repository->saveAll({replaced, added, firstOfTwo, secondOfTwo},
                                                 {{oldShot, "new image"}, {newShot, "another image"}}));
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    EXPECT_EQ(keys->loads(), keyLoadsBefore + 1) << "one key fetch for the whole batch";

    // By update time: replaced 3000, added 2000, secondOfTwo 1500, kept 500.
    EXPECT_EQ(loadAll(), (QList<Thread>{replaced, added, secondOfTwo, kept}));
    for (const auto& [id, image] : {std::pair{oldShot, QByteArray("new image")}, std::pair{newShot, QByteArray("another image")}}) {
        auto shot = test::await(repository->loadScreenshot(id));
        ASSERT_TRUE(shot.ok() && shot.value().has_value());
        EXPECT_EQ(*shot.value(), image);
    }

    // Just the files themselves, owner-only: no temporary is left behind.
    QStringList records;
    for (const Thread& t : {kept, replaced, added, secondOfTwo})
        records.append(uuidText(t.id) + ".thread");
    records.sort();
    EXPECT_EQ(recordFiles().join(u' ').toStdString(), records.join(u' ').toStdString());
    QStringList shots{uuidText(oldShot) + ".image", uuidText(newShot) + ".image"};
    shots.sort();
    // Hidden entries are listed too, so a dot-prefixed batch temporary would show up here.
    const QStringList shotFiles =
        QDir(root + "/Screenshots").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(shotFiles.join(u' ').toStdString(), shots.join(u' ').toStdString());
    for (const QString& name : records)
        EXPECT_EQ(modeOf(root + "/Threads/" + name), 0600) << name.toStdString();
    for (const QString& name : shots)
        EXPECT_EQ(modeOf(root + "/Screenshots/" + name), 0600) << name.toStdString();

    // An empty batch succeeds and leaves the four records alone.
    EXPECT_TRUE(test::await(repository->saveAll({}, {})).ok());
    EXPECT_EQ(loadAll().size(), 4);
}

TEST_F(FileThreadRepositoryTest, RecordLoadsUnderItsJsonIdWhateverTheFileName)
{
    const Thread thread = makeThread("misnamed", 1000);
    const QUuid fileId = QUuid::createUuid();
    // The file is named by fileId while its JSON carries thread.id.
    writeFile(recordPath(fileId), sealedRecord(thread));

    const QList<Thread> loaded = loadAll();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].id, thread.id);

    // Saving writes under the JSON id, so the misnamed file stays beside the new one.
    save(loaded[0]);
    QStringList expected{uuidText(thread.id) + ".thread", uuidText(fileId) + ".thread"};
    expected.sort();
    EXPECT_EQ(recordFiles(), expected);
}

TEST_F(FileThreadRepositoryTest, DeletingRemovesTheFileAndMissingFilesAreFine)
{
    const Thread thread = makeThread("to delete", 1000);
    save(thread);
    ASSERT_TRUE(test::await(repository->deletePermanently(thread.id)).ok());
    EXPECT_FALSE(QFile::exists(recordPath(thread.id)));
    // Deleting an id twice, or one that never existed, succeeds; screenshots behave the same.
    EXPECT_TRUE(test::await(repository->deletePermanently(thread.id)).ok());
    EXPECT_TRUE(test::await(repository->deletePermanently(QUuid::createUuid())).ok());
    EXPECT_TRUE(test::await(repository->deleteScreenshot(QUuid::createUuid())).ok());
}

TEST_F(FileThreadRepositoryTest, ScreenshotsRoundTripAndMissingOnesAreNothing)
{
    const QUuid id = QUuid::createUuid();
    const QByteArray image("\x89PNG\r\n\x1a\n image", 14);
    ASSERT_TRUE(test::await(repository->saveScreenshot(image, id)).ok());

    auto loaded = test::await(repository->loadScreenshot(id));
    ASSERT_TRUE(loaded.ok());
    ASSERT_TRUE(loaded.value().has_value());
    EXPECT_EQ(*loaded.value(), image);

    ASSERT_TRUE(test::await(repository->deleteScreenshot(id)).ok());
    // A missing screenshot is a successful empty result, not an error.
    auto missing = test::await(repository->loadScreenshot(id));
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing.value().has_value());

    // Screenshots never show up as records.
    EXPECT_TRUE(loadAll().isEmpty());
}

TEST_F(FileThreadRepositoryTest, ScreenshotThatCannotBeOpenedFails)
{
    const QUuid otherKey = QUuid::createUuid();
    writeFile(screenshotPath(otherKey), EncryptionService(std::make_shared<test::InMemoryKeyProvider>()).encrypt("image").value());
    auto sealedElsewhere = test::await(repository->loadScreenshot(otherKey));
    ASSERT_FALSE(sealedElsewhere.ok());
    EXPECT_TRUE(EncryptionError::is(sealedElsewhere.error(), EncryptionError::Code::authenticationFailed));

    const QUuid tooShort = QUuid::createUuid();
    // Five bytes is below the 28-byte minimum, so this fails on length, not on authentication.
    writeFile(screenshotPath(tooShort), "short");
    auto truncated = test::await(repository->loadScreenshot(tooShort));
    ASSERT_FALSE(truncated.ok());
    EXPECT_TRUE(EncryptionError::is(truncated.error(), EncryptionError::Code::boxTooShort));

    const QUuid folder = QUuid::createUuid();
    // A folder where the image file should be fails; which error it gives is not checked.
    ASSERT_TRUE(QDir().mkdir(screenshotPath(folder)));
    EXPECT_FALSE(test::await(repository->loadScreenshot(folder)).ok());
}

TEST_F(FileThreadRepositoryTest, EraseAllLeavesEmptyFoldersAndANewKeyNextTime)
{
    save(makeThread("one", 1000));
    ASSERT_TRUE(test::await(repository->saveScreenshot("image", QUuid::createUuid())).ok());
    // A file the repository never wrote and nested folders are erased too.
    writeFile(root + "/stray file the program did not write", "x");
    ASSERT_TRUE(QDir().mkpath(root + "/Threads/nested/deeper"));
    // Reads the provider's current key without creating one.
    const QByteArray oldKey = keys->currentKey().value();

    ASSERT_TRUE(test::await(repository->eraseAll()).ok());

    // Only the two folders come back, and they are empty.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Screenshots", "Threads"}));
    EXPECT_TRUE(QDir(root + "/Threads").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(root + "/Screenshots").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(modeOf(root + "/Threads"), 0700);
    // The key is gone and was deleted exactly once.
    EXPECT_FALSE(keys->currentKey().has_value());
    EXPECT_EQ(keys->deletions(), 1);

    const Thread next = makeThread("after erase", 2000);
    save(next);
    ASSERT_TRUE(keys->currentKey().has_value());
    EXPECT_NE(*keys->currentKey(), oldKey);
    // The second creation is the one made for the save after erasing; the first came before it.
    EXPECT_EQ(keys->creations(), 2);
    EXPECT_EQ(loadAll(), QList<Thread>{next});
}

TEST_F(FileThreadRepositoryTest, EraseAllStopsWhenTheKeyCannotBeDeleted)
{
    save(makeThread("one", 1000));
    // From here on every key call fails with code 7, including the deletion inside eraseAll.
    keys->failWith(7);
    auto erased = test::await(repository->eraseAll());
    ASSERT_FALSE(erased.ok());
    EXPECT_EQ(erased.error().message, QStringLiteral("Keychain error 7."));
    // The files went first, so no file outlives its key; the folders are not recreated.
    EXPECT_FALSE(QFile::exists(root));
}

TEST_F(FileThreadRepositoryTest, WithoutTheKeyEveryRecordIsSkippedAndWritesFail)
{
    Thread thread = makeThread("kept safe", 1000);
    save(thread);
    const QByteArray before = readFile(recordPath(thread.id));
    keys->failWith(-25308);

    auto loaded = test::await(repository->loadAll());
    // The record's key fetch fails, so it is skipped like a damaged record.
    ASSERT_TRUE(loaded.ok()) << "a missing key is not a listing failure";
    EXPECT_TRUE(loaded.value().isEmpty());

    thread.note = QStringLiteral("changed");
    auto saved = test::await(repository->save(thread));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message, QStringLiteral("Keychain error -25308."));
    EXPECT_FALSE(test::await(repository->saveScreenshot("image", QUuid::createUuid())).ok());
    auto batch = test::await(repository->saveAll({thread}, {{QUuid::createUuid(), "image"}}));
    ASSERT_FALSE(batch.ok());
    EXPECT_EQ(batch.error().message, QStringLiteral("Keychain error -25308."));
    // The failed writes left the existing record untouched and added no files in either folder.
    EXPECT_EQ(readFile(recordPath(thread.id)), before);
    EXPECT_EQ(recordFiles(), QStringList{uuidText(thread.id) + ".thread"});
    EXPECT_TRUE(QDir(root + "/Screenshots").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(FileThreadRepositoryTest, UnlistableRecordsFolderFailsLoading)
{
    ASSERT_TRUE(QDir(root + "/Threads").removeRecursively());
    // A plain file now stands where the Threads folder was.
    writeFile(root + "/Threads", "a file where the folder was");
    auto loaded = test::await(repository->loadAll());
    ASSERT_FALSE(loaded.ok());
    EXPECT_TRUE(FileError::is(loaded.error(), FileError::Code::listFolder));
    // The message names the folder that could not be listed.
    EXPECT_TRUE(loaded.error().message.contains(root + "/Threads")) << loaded.error().message.toStdString();
}

TEST_F(FileThreadRepositoryTest, OperationsStartedTogetherRunInOrder)
{
    const Thread thread = makeThread("short-lived", 1000);
    // None of the three is awaited before the next starts; they still run in that order, so the
    // load sees the thread already deleted.
    auto saving = repository->save(thread);
    auto removing = repository->deletePermanently(thread.id);
    auto loading = repository->loadAll();
    EXPECT_TRUE(test::await(std::move(saving)).ok());
    EXPECT_TRUE(test::await(std::move(removing)).ok());
    auto loaded = test::await(std::move(loading));
    ASSERT_TRUE(loaded.ok());
    EXPECT_TRUE(loaded.value().isEmpty());
}

// Forwards to an in-memory provider and records the thread of each call, so the test can see where
// key work runs.
class ThreadRecordingKeys final : public KeyProviding {
public:
    Result<QByteArray> loadOrCreateKey() override
    {
        callers.insert(QThread::currentThread());
        return keys.loadOrCreateKey();
    }
    VoidResult deleteKey() override
    {
        callers.insert(QThread::currentThread());
        return keys.deleteKey();
    }
    test::InMemoryKeyProvider keys;
    QSet<QThread*> callers;
};

TEST(FileThreadRepositoryThreadsTest, WorkRunsOnOneWorkerAndCallersResumeOnTheirThread)
{
    QTemporaryDir tmp;
    auto keys = std::make_shared<ThreadRecordingKeys>();
    // The value is read without a check; a failed creation would end the test here.
    auto repository = FileThreadRepository::create(tmp.path(), EncryptionService(keys)).value();

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(test::await(repository->save(makeThread("t", 1000 + i))).ok());
        // The caller is back on the application's main thread after each await.
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
    }
    ASSERT_TRUE(test::await(repository->loadAll()).ok());
    ASSERT_TRUE(test::await(repository->eraseAll()).ok());
    // Saving, loading and erasing all fetched or deleted the key from one thread, and not the main
    // one.
    ASSERT_EQ(keys->callers.size(), 1);
    EXPECT_NE(*keys->callers.begin(), qApp->thread());
}

class RepositoryConstructionTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::shared_ptr<test::InMemoryKeyProvider> keys = std::make_shared<test::InMemoryKeyProvider>();
};

TEST_F(RepositoryConstructionTest, CreatesMissingParentsAndKeepsExistingFolders)
{
    // Neither "a" nor "b" exists yet; creation makes every missing parent.
    const QString root = tmp.filePath("a/b/Data");
    auto first = FileThreadRepository::create(root, EncryptionService(keys));
    ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
    test::writeFile(root + "/Threads/kept.txt", "x");
    // The trailing slash is dropped from dataDirectory, and a second creation keeps files already
    // in the folders.
    auto second = FileThreadRepository::create(root + "/", EncryptionService(keys));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value()->dataDirectory(), root);
    EXPECT_TRUE(QFile::exists(root + "/Threads/kept.txt"));
}

TEST_F(RepositoryConstructionTest, FailsWhenTheFoldersCannotBeCreated)
{
    test::writeFile(tmp.filePath("file"), "x");
    // The root is an existing file in one case and a path under that file in the other; both fail
    // as createFolder.
    for (const QString& root : {tmp.filePath("file"), tmp.filePath("file/Data")}) {
        SCOPED_TRACE(root.toStdString());
        auto created = FileThreadRepository::create(root, EncryptionService(keys));
        ASSERT_FALSE(created.ok());
        EXPECT_TRUE(FileError::is(created.error(), FileError::Code::createFolder)) << created.error().message.toStdString();
    }
    // A "Threads" file in the way fails too.
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("blocked")));
    test::writeFile(tmp.filePath("blocked/Threads"), "x");
    EXPECT_FALSE(FileThreadRepository::create(tmp.filePath("blocked"), EncryptionService(keys)).ok());
}

// What a writer killed between writing a temporary and renaming it leaves behind is removed
// when the repository starts; anything that is not exactly such a leftover stays.
TEST_F(RepositoryConstructionTest, RemovesItsOwnStaleTemporariesAndNothingElse)
{
    namespace fs = std::filesystem;
    const QString root = tmp.filePath("Data");
    ASSERT_TRUE(QDir().mkpath(root + "/Threads"));
    ASSERT_TRUE(QDir().mkpath(root + "/Screenshots"));
    const QString record = uuidText(QUuid::createUuid()) + ".thread";
    const QString image = uuidText(QUuid::createUuid()) + ".image";
    // Backdated two hours, which the start-up clean-up counts as stale; a file just written is
    // not.
    const auto stale = fs::file_time_type::clock::now() - std::chrono::hours(2);
    // Writes a file under root, backdating it when old is set.
    auto place = [&](const QString& relative, bool old) {
        const QString path = root + "/" + relative;
        test::writeFile(path, "leftover");
        if (old)
            fs::last_write_time(fs::path(QFile::encodeName(path).toStdString()), stale);
    };

    // Removed names are a record or image name in its own folder, with or without a leading dot,
    // followed by a dot and six letters or digits.
    const QStringList removed = {
        "Threads/." + record + ".a1B2c3",   // batch temporary
        "Threads/" + record + ".TixoXw",    // atomic single-file write
        "Screenshots/." + image + ".Zz9y8X",
        "Screenshots/" + image + ".abcdef",
    };
    // Each kept name differs from that pattern in one point: lower-case id, five or seven
    // characters, a dash, the wrong folder's extension, no suffix, or two leading dots.
    const QStringList kept = {
        "Threads/" + record,
        "Screenshots/" + image,
        "Threads/" + record.toLower() + ".abcdef",   // not a name the repository gives
        "Threads/." + record + ".abc12",             // random part too short
        "Threads/." + record + ".abc1234",           // too long
        "Threads/." + record + ".ab-c12",
        "Threads/" + image + ".abcdef",              // a screenshot name among the records
        "Screenshots/" + record + ".abcdef",
        "Threads/notes.txt.abcdef",
        "Threads/.hidden",
        "Threads/.." + record + ".abcdef",
    };
    for (const QString& name : removed)
        place(name, true);
    for (const QString& name : kept)
        place(name, true);
    // Its name matches the pattern, but it was just written, so it is kept.
    place("Threads/" + record + ".Recent", false);   // a writer may still be at work on it
    // A folder whose name matches the pattern, and is backdated, is still kept.
    ASSERT_TRUE(QDir().mkpath(root + "/Threads/." + record + ".folder"));
    fs::last_write_time(fs::path(QFile::encodeName(root + "/Threads/." + record + ".folder").toStdString()), stale);

    auto created = FileThreadRepository::create(root, EncryptionService(keys));
    ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
    // The clean-up starts with the repository, so awaiting this queued load means it has finished.
    ASSERT_TRUE(test::await(created.value()->loadAll()).ok());   // runs after the clean-up

    for (const QString& name : removed)
        EXPECT_FALSE(QFileInfo::exists(root + "/" + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(root + "/" + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(root + "/Threads/" + record + ".Recent"));
    EXPECT_TRUE(QFileInfo(root + "/Threads/." + record + ".folder").isDir());
}

TEST_F(RepositoryConstructionTest, DefaultRootIsTheVariantFolderInTheUserDataFolder)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // Restored before any assertion below, since a failed ASSERT returns early and would leave the
    // test's value behind.
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.filePath("xdg-data")));
    // The default root is the variant's folder name directly under the user data folder.
    const QString expected = tmp.filePath("xdg-data/") + AppStorageIdentity::dataFolderName();
    EXPECT_EQ(FileThreadRepository::defaultRoot(), expected);
    // No root given, so the repository uses the default root and creates both folders in it.
    auto created = FileThreadRepository::create(std::nullopt, EncryptionService(keys));
    qputenv("XDG_DATA_HOME", saved);
    ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
    EXPECT_EQ(created.value()->dataDirectory(), expected);
    EXPECT_TRUE(QFileInfo(expected + "/Threads").isDir());
    EXPECT_TRUE(QFileInfo(expected + "/Screenshots").isDir());
}

} // namespace
} // namespace pw
