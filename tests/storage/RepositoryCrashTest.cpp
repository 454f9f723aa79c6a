/*
 * Starts the repository helper as a child in "churn" and then "churn-batch" mode, kills it with
 * SIGKILL at a random moment after it prints "ready", and decrypts every slot's record and
 * screenshot to check that each is exactly one version the child writes. In batch mode no record
 * may be newer than any screenshot. After twenty kills per mode, a fresh repository must load
 * exactly one thread per slot. The random seed goes into the trace so a failing run's delays can
 * be replayed.
 */
#include "RepositoryHelperShared.h"
#include "StorageTestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <limits>

namespace pw {
namespace {

// Records are only ever replaced whole: a writer killed at any moment leaves each file with
// the version before or the version after, never a part. Saved one file at a time or in
// batches; in a batch every screenshot lands before any record.
TEST(RepositoryCrashTest, KillingAWriterAtRandomMomentsNeverLeavesAHalfWrittenFile)
{
    QByteArray key(32, Qt::Uninitialized);
    // Eight quint32 values fill exactly the 32 bytes of the key.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(key.data()), 8);
    const EncryptionService encryption(std::make_shared<test::InMemoryKeyProvider>(key));

    // The seed drives only the kill delays below.
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "random seed " << seed);
    QRandomGenerator random(seed);

    for (const QString& mode : {QStringLiteral("churn"), QStringLiteral("churn-batch")}) {
        SCOPED_TRACE(mode.toStdString());
        const bool batches = mode == u"churn-batch";
        // Rounds of one mode share this folder, so each child overwrites what the previously
        // killed child left.
        QTemporaryDir tmp;
        const QString root = tmp.filePath(QStringLiteral("Data"));

        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            QProcess child;
            child.start(QStringLiteral(REPOSITORY_HELPER), {mode, root, QString::fromLatin1(key.toHex())});
            ASSERT_TRUE(child.waitForStarted(10000));
            QByteArray output;
            // The child prints "ready" only after version 0 is fully saved, so every slot has both
            // files before any kill; the loop also stops if the child exits early, and the
            // assertion then shows its output and stderr.
            while (!output.contains("ready") && child.state() == QProcess::Running) {
                child.waitForReadyRead(200);
                output += child.readAllStandardOutput();
            }
            ASSERT_TRUE(output.contains("ready")) << output.toStdString() << child.readAllStandardError().toStdString();
            // Waits between 0 and 39999 microseconds.
            QThread::usleep(random.bounded(40000));
            child.kill();   // SIGKILL: no chance to finish the write
            ASSERT_TRUE(child.waitForFinished(10000));
            // A normal exit would mean churn hit a save error and returned 1, not that the kill
            // landed.
            ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the writer stopped on its own: " << output.toStdString();

            // Starting at -1 and at the int maximum lets the first slot set both bounds.
            int newestRecord = -1;
            int oldestScreenshot = std::numeric_limits<int>::max();
            for (int slot = 0; slot < test::helper::slots; ++slot) {
                const QString name = uuidText(test::helper::slotId(slot));
                auto record = encryption.decrypt(test::readFile(root + "/Threads/" + name + ".thread"));
                ASSERT_TRUE(record.ok()) << "record " << slot << ": " << record.error().message.toStdString();
                auto thread = ThreadJson::fromJson(record.value());
                ASSERT_TRUE(thread.ok()) << thread.error().message.toStdString();
                // versionOf yields a value only when the record equals exactly what the child
                // builds for that version, so a truncated note fails here.
                const auto recordVersion = test::helper::versionOf(thread.value());
                ASSERT_TRUE(recordVersion.has_value());

                auto shot = encryption.decrypt(test::readFile(root + "/Screenshots/" + name + ".image"));
                ASSERT_TRUE(shot.ok()) << "screenshot " << slot << ": " << shot.error().message.toStdString();
                const auto shotVersion = test::helper::screenshotVersion(slot, shot.value());
                ASSERT_TRUE(shotVersion.has_value());

                newestRecord = std::max(newestRecord, *recordVersion);
                oldestScreenshot = std::min(oldestScreenshot, *shotVersion);
            }
            if (batches) {
                // If a batch of version 5 is cut short, screenshots may hold 5 while records still
                // hold 4, which passes; a record at 5 beside a screenshot at 4 fails.
                EXPECT_LE(newestRecord, oldestScreenshot) << "a record of a batch landed before its screenshots";
            }
        }

        // Whatever the writer left behind besides the records is never taken for one.
        auto repository = FileThreadRepository::create(root, encryption).value();
        auto loaded = test::await(repository->loadAll());
        ASSERT_TRUE(loaded.ok());
        // Temporary files left by the kills must not be loaded as extra threads.
        EXPECT_EQ(loaded.value().size(), test::helper::slots);
    }
}

} // namespace
} // namespace pw
