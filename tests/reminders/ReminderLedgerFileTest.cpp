/*
 * Checks the sealed reminder ledger file against a temporary directory and an in-memory key
 * provider. A save must write encrypted, owner-only bytes that load back equal. An empty ledger
 * means no file at all. Key failures and undecryptable files are told apart by error domain. The
 * last test feeds `decodeLedger` raw JSON to show which entries survive decoding.
 */
#include "services/reminders/ReminderError.h"
#include "services/reminders/SealedReminderLedgerFile.h"
#include "support/Await.h"
#include "support/InMemoryKeyProvider.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pw {
namespace {

// Masks a permission set down to its group and other bits; zero means only the owner has any
// access.
int groupOrOther(QFileDevice::Permissions p)
{
    return (p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                 | QFileDevice::WriteOther | QFileDevice::ExeOther))
        .toInt();
}

class ReminderLedgerFileTest : public testing::Test {
protected:
    QTemporaryDir dir;
    // The file sits two directories below the temporary root, so saving must create those
    // directories, and the test checks their permissions too.
    QString path = dir.filePath("state/org.pocketwisp.Pocketwisp/pending-reminders.sealed");
    std::shared_ptr<test::InMemoryKeyProvider> keys = std::make_shared<test::InMemoryKeyProvider>();
    SealedReminderLedgerFile file{path, EncryptionService(keys)};

    // One pending and one shown entry. The fractional fire time, 760000000.125 reference seconds,
    // checks that sub-second precision survives the round trip.
    const ReminderLedger ledger{
        {PendingReminder{"thread-A", "0F5B2C3E-0000-4000-8000-000000000001", "Call the dentist about Friday",
                         Instant::fromReferenceSeconds(760000000.125)}},
        {ShownReminder{7, "thread-B", "0F5B2C3E-0000-4000-8000-000000000002", ":1.42"}},
    };
};

TEST_F(ReminderLedgerFileTest, SealedOwnerOnlyAndReadBack)
{
    ASSERT_TRUE(test::await(file.save(ledger)).ok());

    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Searching the raw bytes for known plaintext shows the note and thread ID are not stored in
    // the clear.
    EXPECT_FALSE(bytes.contains("dentist")) << "note text must not be readable on disk";
    EXPECT_FALSE(bytes.contains("thread-A"));
    EXPECT_EQ(groupOrOther(QFileInfo(path).permissions()), 0);
    // The parent directory that save created must also deny group and other access.
    EXPECT_EQ(groupOrOther(QFileInfo(QFileInfo(path).absolutePath()).permissions()), 0);

    const Result<ReminderLedger> read = test::await(file.load());
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    EXPECT_EQ(*read, ledger);
}

TEST_F(ReminderLedgerFileTest, AbsentIsEmptyAndEmptyRemovesTheFile)
{
    const Result<ReminderLedger> none = test::await(file.load());
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->isEmpty());

    ASSERT_TRUE(test::await(file.save(ledger)).ok());
    ASSERT_TRUE(QFile::exists(path));
    // Removing needs no key: erasing everything may already have deleted it.
    keys->failWith(-2);
    // The key provider now fails, yet saving an empty ledger must still succeed, because it only
    // deletes the file.
    ASSERT_TRUE(test::await(file.save(ReminderLedger{})).ok());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ReminderLedgerFileTest, FailuresKeepTheirKind)
{
    ASSERT_TRUE(test::await(file.save(ledger)).ok());

    // While the provider returns this failure code, load reports the `KeyProvider` domain and save
    // also fails.
    keys->failWith(-25308);
    const Result<ReminderLedger> locked = test::await(file.load());
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(locked.error().domain, ErrorDomain::KeyProvider);
    EXPECT_FALSE(test::await(file.save(ledger)).ok());
    keys->failWith(std::nullopt);

    // A fresh key is now in place that cannot open the file sealed under the old one. The error
    // must come from decryption, neither from the key provider nor as a generic ledger-file
    // failure.
    keys->setKey(QByteArray(32, 'k'));  // the key was erased and made anew
    const Result<ReminderLedger> foreign = test::await(file.load());
    ASSERT_FALSE(foreign.ok());
    EXPECT_NE(foreign.error().domain, ErrorDomain::KeyProvider);
    EXPECT_FALSE(foreign.error().is(ErrorDomain::Reminder, ReminderError::LedgerFileFailed));
}

TEST(ReminderLedgerJson, EntriesWithoutTheirRequiredMembersAreDropped)
{
    const QByteArray json = R"({"pending":[
        {"identifier":"a","threadID":"x","body":"b","fireAt":1.5},
        {"identifier":"no body","fireAt":1},
        {"identifier":"no thread","body":"b","fireAt":2},
        {"identifier":7,"body":"b","fireAt":2}],
      "shown":[
        {"notificationID":3,"identifier":"c","threadID":"y","server":":1.1"},
        {"notificationID":0,"identifier":"zero"},
        {"notificationID":1.5,"identifier":"fraction"},
        {"notificationID":4294967296,"identifier":"too big"},
        {"identifier":"no id"}]})";
    // Pending entries need a string identifier and a body, so "no body" and the numeric identifier
    // are dropped; a missing threadID is kept as an empty string.
    const Result<ReminderLedger> ledger = decodeLedger(json);
    ASSERT_TRUE(ledger.ok());
    ASSERT_EQ(ledger->pending.size(), 2);
    EXPECT_EQ(ledger->pending[0], (PendingReminder{"a", "x", "b", Instant::fromReferenceSeconds(1.5)}));
    EXPECT_EQ(ledger->pending[1].identifier, "no thread");
    EXPECT_EQ(ledger->pending[1].threadID, QString());
    // Of the shown entries only the first stays. The dropped ones have a notification ID of zero,
    // a fraction, one past the 32-bit range, or none at all.
    ASSERT_EQ(ledger->shown.size(), 1);
    EXPECT_EQ(ledger->shown[0], (ShownReminder{3, "c", "y", ":1.1"}));

    // A top-level array and truncated JSON both fail the whole decode instead of giving an empty
    // ledger.
    EXPECT_FALSE(decodeLedger("[]").ok());
    EXPECT_FALSE(decodeLedger("{").ok());
}

} // namespace
} // namespace pw
