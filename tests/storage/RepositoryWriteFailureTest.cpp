/*
 * Checks that failed writes leave the repository's files as they were. A lowered file-size limit
 * makes a single save, a screenshot save and a batch fail partway; a folder at a record's path
 * stops a batch while it moves files into place; and a helper child that sees the folders
 * read-only must report write errors for all three kinds of save. The tests compare the folder
 * listings before and after, so a stray temporary file fails them. FileSizeLimit is scoped so the
 * limit is lifted before files are reloaded.
 */
#include "RepositoryHelperShared.h"
#include "StorageTestSupport.h"

#include "storage/FileError.h"

#include <QProcess>

#include <csignal>

#include <sys/resource.h>

namespace pw {
namespace {

// Lowers the file-size limit for this process, with SIGXFSZ ignored so that a write beyond
// it fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    // Only the soft limit is lowered; the hard limit keeps its saved value, which is what lets the
    // destructor raise the soft limit again.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // With SIGXFSZ left at its default action, the first write past the limit would end the
        // test process instead of returning an error.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Puts back the saved limit and handler, so later saves of 100000 bytes succeed again.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    // Copying is deleted so that the saved limit and handler are restored once, by the one
    // instance that saved them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved {};
    void (*m_savedHandler)(int) = nullptr;
};

class RepositoryWriteFailureTest : public test::RepositoryFixture {
protected:
    // Hidden entries are included so that temporary files starting with a dot would also show up;
    // each path is relative to root.
    QStringList allFiles() const
    {
        QStringList files;
        for (const char* folder : {"/Threads", "/Screenshots"}) {
            for (const QString& name : QDir(root + folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                files.append(folder + QLatin1Char('/') + name);
        }
        return files;
    }
};

TEST_F(RepositoryWriteFailureTest, WriteBeyondTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    Thread thread = test::makeThread("small first version", 1000);
    save(thread);
    const QUuid shotId = QUuid::createUuid();
    ASSERT_TRUE(test::await(repository->saveScreenshot("small image", shotId)).ok());
    const QByteArray recordBefore = test::readFile(recordPath(thread.id));
    const QByteArray shotBefore = test::readFile(screenshotPath(shotId));
    const QStringList filesBefore = allFiles();

    // 100000 characters go far beyond the 4096-byte limit set below, while the small first version
    // fits.
    thread.note = QString(100000, QLatin1Char('n'));
    {
        const FileSizeLimit limit(4096);
        auto saved = test::await(repository->save(thread));
        ASSERT_FALSE(saved.ok());
        EXPECT_TRUE(FileError::is(saved.error(), FileError::Code::writeFile)) << saved.error().message.toStdString();
        // The error has to name the record file it could not write.
        EXPECT_TRUE(saved.error().message.contains(recordPath(thread.id))) << saved.error().message.toStdString();
        auto shot = test::await(repository->saveScreenshot(QByteArray(100000, 'i'), shotId));
        ASSERT_FALSE(shot.ok());
        EXPECT_TRUE(FileError::is(shot.error(), FileError::Code::writeFile));
    }

    EXPECT_EQ(test::readFile(recordPath(thread.id)), recordBefore);
    EXPECT_EQ(test::readFile(screenshotPath(shotId)), shotBefore);
    EXPECT_EQ(allFiles(), filesBefore) << "no temporary file is left behind";
    // The failed save must not turn into an extra or changed thread.
    ASSERT_EQ(loadAll().size(), 1);
    EXPECT_EQ(loadAll()[0].note, QStringLiteral("small first version"));

    // The same thread and the same note, now without the limit, are written whole.
    save(thread);   // with the limit gone the same write succeeds
    EXPECT_EQ(loadAll()[0].note.size(), 100000);
}

TEST_F(RepositoryWriteFailureTest, BatchFailingBeforeAnyFileIsReplacedChangesNothing)
{
    Thread thread = test::makeThread("small first version", 1000);
    save(thread);
    const QUuid shotId = QUuid::createUuid();
    ASSERT_TRUE(test::await(repository->saveScreenshot("small image", shotId)).ok());
    const QByteArray recordBefore = test::readFile(recordPath(thread.id));
    const QByteArray shotBefore = test::readFile(screenshotPath(shotId));
    const QStringList filesBefore = allFiles();

    // The small files come first and fit; the large record after them does not.
    thread.note = QStringLiteral("small second version");
    // This record alone exceeds the 4096-byte limit; the record after it is never reached.
    const Thread large = test::makeThread(QString(100000, QLatin1Char('n')), 2000);
    {
        const FileSizeLimit limit(4096);
        // Replaces an existing screenshot and adds a new one alongside three records, so a partial
        // result would show in either folder.
        auto saved = test::await(repository->saveAll({thread, large, test::makeThread("after", 3000)},
                                                     {{shotId, "small new image"}, {QUuid::createUuid(), "image"}}));
        ASSERT_FALSE(saved.ok());
        EXPECT_TRUE(FileError::is(saved.error(), FileError::Code::writeFile)) << saved.error().message.toStdString();
        // The failure is reported against the large record's path, not the small files written
        // before it.
        EXPECT_TRUE(saved.error().message.contains(recordPath(large.id))) << saved.error().message.toStdString();
    }

    EXPECT_EQ(test::readFile(recordPath(thread.id)), recordBefore);
    EXPECT_EQ(test::readFile(screenshotPath(shotId)), shotBefore);
    EXPECT_EQ(allFiles().join(u' ').toStdString(), filesBefore.join(u' ').toStdString()) << "no temporary file is left behind";
    ASSERT_EQ(loadAll().size(), 1);
    // The small second version was written but never moved into place, so the first version is
    // what loads.
    EXPECT_EQ(loadAll()[0].note, QStringLiteral("small first version"));
}

TEST_F(RepositoryWriteFailureTest, BatchStoppedWhileReplacingKeepsTheFilesBeforeTheFailure)
{
    // Its temporary file is written, but a folder in the way keeps it from its place.
    const Thread blocked = test::makeThread("blocked", 1000);
    // A directory at the record's path stays in the way whatever is written to the temporary file.
    ASSERT_TRUE(QDir().mkdir(recordPath(blocked.id)));
    const Thread landed = test::makeThread("before the failure", 900);
    const Thread notLanded = test::makeThread("after the failure", 1100);
    const QUuid shotId = QUuid::createUuid();

    // The records are given in this order: the one before the block, the blocked one, then the one
    // after it.
    auto saved = test::await(repository->saveAll({landed, blocked, notLanded}, {{shotId, "image"}}));
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(FileError::is(saved.error(), FileError::Code::writeFile)) << saved.error().message.toStdString();
    EXPECT_TRUE(saved.error().message.contains(recordPath(blocked.id))) << saved.error().message.toStdString();

    // Only the record placed before the failure loads: the directory at the blocked path is not a
    // thread, and the record after it never lands.
    EXPECT_EQ(loadAll(), QList<Thread>{landed});
    auto shot = test::await(repository->loadScreenshot(shotId));
    ASSERT_TRUE(shot.ok() && shot.value().has_value());
    EXPECT_EQ(*shot.value(), QByteArray("image"));
    // The blocked path is listed because the directory created above is still there.
    QStringList expected{"/Screenshots/" + uuidText(shotId) + ".image", "/Threads/" + uuidText(landed.id) + ".thread",
                         "/Threads/" + uuidText(blocked.id) + ".thread"};
    QStringList files = allFiles();
    // Both lists are sorted, so the listing order does not matter.
    expected.sort();
    files.sort();
    EXPECT_EQ(files.join(u' ').toStdString(), expected.join(u' ').toStdString()) << "no temporary file is left behind";
}

TEST_F(RepositoryWriteFailureTest, WriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile)
{
    // The child must seal with this same key so that the records it tries to write, and the
    // existing ones, share one key.
    QByteArray key = keys->loadOrCreateKey().value();
    const Thread before = test::helper::thread(0, 0);
    save(before);
    const QUuid shotId = test::helper::slotId(0);
    ASSERT_TRUE(test::await(repository->saveScreenshot(test::helper::screenshot(0, 0), shotId)).ok());
    const QStringList filesBefore = allFiles();

    // The child makes the folder read-only for itself (a read-only bind mount in its own mount
    // namespace, or a user namespace where only the "other" bits below apply: tests run as
    // root, whom plain permissions would not stop).
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Write permission is removed from the temporary folder and every folder below it that the
    // repository uses.
    for (const QString& folder : {tmp.path(), root, root + "/Threads", root + "/Screenshots"})
        ASSERT_TRUE(QFile::setPermissions(folder, readOnly));
    QProcess child;
    child.start(QStringLiteral(REPOSITORY_HELPER), {QStringLiteral("save-readonly"), root, QString::fromLatin1(key.toHex())});
    // Permissions are restored before any assertion can return, so the temporary folder can still
    // be deleted.
    const bool finished = child.waitForFinished(30000);
    const auto owner = readOnly | QFileDevice::WriteOwner;
    for (const QString& folder : {tmp.path(), root, root + "/Threads", root + "/Screenshots"})
        QFile::setPermissions(folder, owner);
    ASSERT_TRUE(finished);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    // Exit code 77 is the helper's report that it could make the folders neither a read-only mount
    // nor unwritable in a user namespace.
    if (child.exitCode() == 77)
        GTEST_SKIP() << "this machine offers neither mount nor user namespaces to make a folder read-only for root: "
                     << output.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();

    // Builds the same "error DOMAIN CODE " text that the helper's printResult prints, so each
    // check matches one failed attempt.
    const QString writeFailed = QStringLiteral("error %1 %2 ").arg(static_cast<int>(ErrorDomain::File))
                                    .arg(static_cast<int>(FileError::Code::writeFile));
    EXPECT_TRUE(output.contains(QStringLiteral("save ") + writeFailed)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("screenshot ") + writeFailed)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("batch ") + writeFailed)) << output.toStdString();

    // None of the three attempts may leave a file behind or change an existing one.
    EXPECT_EQ(allFiles(), filesBefore);
    const QList<Thread> loaded = loadAll();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0], before);
    auto shot = test::await(repository->loadScreenshot(shotId));
    ASSERT_TRUE(shot.ok() && shot.value().has_value());
    EXPECT_EQ(*shot.value(), test::helper::screenshot(0, 0));
}

} // namespace
} // namespace pw
