#include "RepositoryHelperShared.h"
#include "StorageTestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace pw {
namespace {

// Records are only ever replaced whole: a writer killed at any moment leaves each file with
// the version before or the version after, never a part.
TEST(RepositoryCrashTest, KillingAWriterAtRandomMomentsNeverLeavesAHalfWrittenFile)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Data"));
    QByteArray key(32, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(key.data()), 8);
    const EncryptionService encryption(std::make_shared<test::InMemoryKeyProvider>(key));

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "random seed " << seed);
    QRandomGenerator random(seed);

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QProcess child;
        child.start(QStringLiteral(REPOSITORY_HELPER), {QStringLiteral("churn"), root, QString::fromLatin1(key.toHex())});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        while (!output.contains("ready") && child.state() == QProcess::Running) {
            child.waitForReadyRead(200);
            output += child.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("ready")) << output.toStdString() << child.readAllStandardError().toStdString();
        QThread::usleep(random.bounded(40000));
        child.kill();   // SIGKILL: no chance to finish the write
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the writer stopped on its own: " << output.toStdString();

        for (int slot = 0; slot < test::helper::slots; ++slot) {
            const QString name = uuidText(test::helper::slotId(slot));
            auto record = encryption.decrypt(test::readFile(root + "/Threads/" + name + ".thread"));
            ASSERT_TRUE(record.ok()) << "record " << slot << ": " << record.error().message.toStdString();
            auto thread = ThreadJson::fromJson(record.value());
            ASSERT_TRUE(thread.ok()) << thread.error().message.toStdString();
            EXPECT_TRUE(test::helper::versionOf(thread.value()).has_value());

            auto shot = encryption.decrypt(test::readFile(root + "/Screenshots/" + name + ".image"));
            ASSERT_TRUE(shot.ok()) << "screenshot " << slot << ": " << shot.error().message.toStdString();
            EXPECT_TRUE(test::helper::screenshotVersion(slot, shot.value()).has_value());
        }
    }

    // Whatever the writer left behind besides the records is never taken for one.
    auto repository = FileThreadRepository::create(root, encryption).value();
    auto loaded = test::await(repository->loadAll());
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.value().size(), test::helper::slots);
}

} // namespace
} // namespace pw
