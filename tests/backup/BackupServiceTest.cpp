/*
 * Checks that BackupService turns BackupContent and a password into a compact JSON envelope and
 * reads it back, and which inputs it refuses with which BackupError code. Each test encrypts with
 * the fixture's service and then decrypts, inspects the envelope through decodeBackupEnvelope, or
 * opens the payload through openedPayload. Other tests feed in files built by handMadeBackup,
 * which seals any payload text, so the reader meets input the service never writes. Refusals fall
 * into weakPassword, unsupportedVersion and wrongPasswordOrDamaged, and the tests pin the
 * user-facing messages of all three.
 */
#include "BackupTestSupport.h"

#include "backup/BackupError.h"
#include "backup/BackupService.h"
#include "model/ThreadJson.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace pw;
using namespace pw::test;

namespace {

// Thirteen characters, so it passes the eight-character rule that
// PasswordNeedsEightUserPerceivedCharacters exercises.
const QString password = QStringLiteral("correct horse");

::testing::AssertionResult failsWith(const Error& error, BackupError::Code code)
{
    // The assertion succeeds only for the expected code; otherwise the message carries the actual
    // domain, code and text so a mismatch can be told apart from another failure.
    if (BackupError::is(error, code))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "domain " << int(error.domain) << " code " << error.code << ": "
                                         << error.message.toStdString();
}

// Result form: a result that succeeded is itself a failure of the assertion, reported as
// "succeeded", and error() is only reached on a failed result.
template <typename T>
::testing::AssertionResult failsWith(const Result<T>& result, BackupError::Code code)
{
    if (result.ok())
        return ::testing::AssertionFailure() << "succeeded";
    return failsWith(result.error(), code);
}

// Every test shares one service built with fastIterations, the smallest count a backup may carry,
// so each key derivation stays quick.
class BackupServiceTest : public ::testing::Test {
protected:
    BackupService service{fastIterations};
};

} // namespace

// Whole-value equality: threads, screenshots and createdAt must all come back unchanged.
TEST_F(BackupServiceTest, RoundTripsThreadsAndScreenshots)
{
    const BackupContent content = sampleContent();
    auto file = service.encrypt(content, password);
    ASSERT_TRUE(file.ok()) << file.error().message.toStdString();
    auto read = service.decrypt(*file, password);
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    EXPECT_EQ(*read, content);
}

TEST_F(BackupServiceTest, ScreenshotsOfEverySizeRoundTrip)
{
    // Coded side by side: each text must land in its own place, quotes and commas intact.
    BackupContent content;
    // Sizes 0 to 5 give every remainder of size modulo 3 and so every Base64 padding form; 3 MiB +
    // 1 goes one byte past a single 3 MiB coder slice.
    for (qsizetype size : {0, 1, 2, 3, 4, 5, 1000, 3 * 1024 * 1024 + 1}) {
        QByteArray image(size, Qt::Uninitialized);
        // The fill depends on both index and size, so images differ from one another: size 1 holds
        // byte 1, size 2 holds 2 then 133.
        for (qsizetype i = 0; i < size; ++i)
            image[i] = char(i * 131 + size);
        // Fresh random keys keep all eight entries distinct in the map.
        content.screenshots.insert(QUuid::createUuid(), image);
    }
    auto file = service.encrypt(content, password);
    ASSERT_TRUE(file.ok());
    auto read = service.decrypt(*file, password);
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    EXPECT_EQ(read->screenshots, content.screenshots);
}

// Pins the wire format: no newline or space anywhere, exactly four envelope members, version 1,
// the iteration count used, and a 16-byte salt.
TEST_F(BackupServiceTest, FileIsACompactEnvelopeAroundTheContentJson)
{
    const BackupContent content = sampleContent();
    auto file = service.encrypt(content, password);
    ASSERT_TRUE(file.ok());
    EXPECT_FALSE(file->contains('\n'));
    EXPECT_FALSE(file->contains(' '));

    const QJsonObject envelope = QJsonDocument::fromJson(*file).object();
    // QJsonObject::keys() comes back sorted, so this comparison also rules out any extra member.
    EXPECT_EQ(envelope.keys(), (QStringList{"ciphertext", "iterations", "salt", "version"}));
    EXPECT_EQ(envelope.value("version"), QJsonValue(1));
    EXPECT_EQ(envelope.value("iterations"), QJsonValue(qint64(fastIterations)));
    EXPECT_EQ(QByteArray::fromBase64(envelope.value("salt").toString().toLatin1()).size(), 16);

    // openedPayload derives the key from the envelope's own salt and count, so the plaintext JSON
    // can be checked member by member.
    const QJsonObject payload = openedPayload(*file, password);
    EXPECT_EQ(payload.value("version"), QJsonValue(1));
    EXPECT_EQ(payload.value("createdAt").toDouble(), content.createdAt.referenceSeconds());
    const QJsonArray threads = payload.value("threads").toArray();
    ASSERT_EQ(threads.size(), content.threads.size());
    for (qsizetype i = 0; i < threads.size(); ++i)   // in the store's order, in the record form
        EXPECT_EQ(threads.at(i).toObject(), ThreadJson::encode(content.threads.at(i)));
    const QJsonArray shots = payload.value("screenshots").toArray();
    // Screenshots are written as one flat array alternating id text and Base64 data, so its length
    // is twice the map's size.
    ASSERT_EQ(shots.size(), 2 * content.screenshots.size());
    for (qsizetype i = 0; i < shots.size(); i += 2) {
        const QString id = shots.at(i).toString();
        // Parsing the id and formatting it again through uuidText must give back the same text, so
        // every id is written in that one form.
        EXPECT_EQ(id, uuidText(QUuid::fromString(id)));
        EXPECT_EQ(QByteArray::fromBase64(shots.at(i + 1).toString().toLatin1()),
                  content.screenshots.value(QUuid::fromString(id)));
    }
}

// A negative fractional createdAt, -12.75, shows that the sign and fraction survive; empty lists
// must still be written as empty arrays rather than left out.
TEST_F(BackupServiceTest, EmptyContentRoundTripsWithAnEmptyScreenshotArray)
{
    BackupContent empty;
    empty.createdAt = Instant::fromReferenceSeconds(-12.75);
    auto file = service.encrypt(empty, password);
    ASSERT_TRUE(file.ok());
    auto read = service.decrypt(*file, password);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, empty);
    const QJsonObject payload = openedPayload(*file, password);
    EXPECT_EQ(payload.value("screenshots"), QJsonValue(QJsonArray()));
    EXPECT_EQ(payload.value("threads"), QJsonValue(QJsonArray()));
}

// Length is counted in user-perceived characters, not code units or code points: seven flags are
// 14 code points and still too short, and each e plus combining accent counts once.
TEST_F(BackupServiceTest, PasswordNeedsEightUserPerceivedCharacters)
{
    struct Case { const char* password; bool accepted; };
    const Case cases[] = {
        {"12345678", true},
        {"1234567", false},
        {"", false},
        {"\xF0\x9F\xA6\x8A\xF0\x9F\xA6\x8A\xF0\x9F\xA6\x8A\xF0\x9F\xA6\x8A"
         "\xF0\x9F\xA6\x8A\xF0\x9F\xA6\x8A\xF0\x9F\xA6\x8A\xF0\x9F\xA6\x8A", true},   // 8 foxes
        // 7 emoji of three people joined by zero-width joiners: 35 code units, 7 characters.
        {"👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧", false},
        {"🇩🇪🇫🇷🇮🇹🇪🇸🇵🇹🇳🇱🇧🇪", false},   // 7 flags, 14 code points
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", false},   // 7 accented letters
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", true},
        {"   ab   ", true},   // spaces count, nothing is trimmed
        {"  abc  ", false},
    };
    BackupContent empty;
    for (const auto& c : cases) {
        auto file = service.encrypt(empty, QString::fromUtf8(c.password));
        if (c.accepted) {
            EXPECT_TRUE(file.ok()) << c.password;
        } else {
            // An unaccepted password must fail with weakPassword; the message is only read when
            // the result really failed.
            EXPECT_TRUE(failsWith(file, BackupError::Code::weakPassword)) << c.password;
            if (!file.ok()) {
                EXPECT_EQ(file.error().message, QStringLiteral("Use at least eight characters for the backup password."));
            }
        }
    }
}

// Passwords are used exactly as typed, so adding or dropping a space on either side fails to open,
// with wrongPasswordOrDamaged rather than weakPassword.
TEST_F(BackupServiceTest, SpacesAroundThePasswordAreKeptOnBothSides)
{
    struct Case { QString written; QString read; bool opens; };
    const Case cases[] = {
        {QStringLiteral("  padded secret  "), QStringLiteral("  padded secret  "), true},
        {QStringLiteral("  padded secret  "), QStringLiteral("padded secret"), false},
        {QStringLiteral("padded secret"), QStringLiteral(" padded secret "), false},
        {QStringLiteral("padded secret "), QStringLiteral("padded secret"), false},
    };
    BackupContent empty;
    for (const auto& c : cases) {
        auto file = service.encrypt(empty, c.written);
        ASSERT_TRUE(file.ok());
        auto read = service.decrypt(*file, c.read);
        if (c.opens)
            EXPECT_TRUE(read.ok()) << c.written.toStdString();
        else
            EXPECT_TRUE(failsWith(read, BackupError::Code::wrongPasswordOrDamaged)) << c.written.toStdString();
    }
}

// Each export draws a new salt and a new nonce, the nonce being the first nonceSize bytes of the
// ciphertext field, so identical content never yields identical files.
TEST_F(BackupServiceTest, TwoExportsOfTheSameContentDiffer)
{
    const BackupContent content = sampleContent();
    auto first = service.encrypt(content, password);
    auto second = service.encrypt(content, password);
    ASSERT_TRUE(first.ok() && second.ok());
    auto a = decodeBackupEnvelope(*first);
    auto b = decodeBackupEnvelope(*second);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(a->salt, b->salt);
    EXPECT_NE(a->ciphertext.first(sealedbox::nonceSize), b->ciphertext.first(sealedbox::nonceSize));
    EXPECT_NE(a->ciphertext, b->ciphertext);
}

TEST_F(BackupServiceTest, ReadsTheIterationCountTheFileCarries)
{
    // Not its own: the app writes 150,000 but must read every count in the accepted range.
    struct Case { std::int64_t iterations; std::int64_t version; bool accepted; };
    // Counts from 10,000 to 1,000,000 inclusive are read; one step outside either end, or any
    // version other than 1, is refused.
    const Case cases[] = {
        {10'000, 1, true},
        {1'000'000, 1, true},
        {9'999, 1, false},
        {1'000'001, 1, false},
        {1, 1, false},
        {10'000, 2, false},
        {10'000, 0, false},
    };
    // The smallest payload this version accepts, so only the envelope fields decide each case.
    const QByteArray payload = R"({"version":1,"createdAt":5,"threads":[],"screenshots":[]})";
    for (const auto& c : cases) {
        const QByteArray file = handMadeBackup(payload, password, c.iterations, c.version);
        // An out-of-range case must give unsupportedVersion with the right and the wrong password
        // alike, so that refusal does not depend on the password.
        for (const QString& attempt : {password, QStringLiteral("wrong password")}) {
            auto read = service.decrypt(file, attempt);
            if (!c.accepted)
                EXPECT_TRUE(failsWith(read, BackupError::Code::unsupportedVersion)) << c.iterations << " v" << c.version;
            else if (attempt == password)
                EXPECT_TRUE(read.ok()) << c.iterations;
            else
                EXPECT_TRUE(failsWith(read, BackupError::Code::wrongPasswordOrDamaged)) << c.iterations;
        }
    }
}

TEST_F(BackupServiceTest, RefusesAnOutOfRangeCountBeforeDerivingAnything)
{
    // Deriving two billion rounds would take many minutes; a refusal comes back at once.
    BackupEnvelope envelope{1, QByteArray(16, 'x'), 2'000'000'000, QByteArray(64, 'y')};
    auto read = service.decrypt(encodeBackupEnvelope(envelope), password);
    EXPECT_TRUE(failsWith(read, BackupError::Code::unsupportedVersion));
    EXPECT_EQ(read.error().message, QStringLiteral("This backup version is not supported."));
}

// A one-letter password change and any single-bit change anywhere in the ciphertext field must all
// give the same code and message.
TEST_F(BackupServiceTest, WrongPasswordOrAnyChangedByteIsReportedAsOne)
{
    auto file = service.encrypt(BackupContent{}, password);
    ASSERT_TRUE(file.ok());
    auto wrong = service.decrypt(*file, QStringLiteral("correct horsf"));
    ASSERT_TRUE(failsWith(wrong, BackupError::Code::wrongPasswordOrDamaged));
    EXPECT_EQ(wrong.error().message, QStringLiteral("The password is incorrect or the backup is damaged."));

    auto envelope = decodeBackupEnvelope(*file);
    ASSERT_TRUE(envelope.ok());
    // Every byte: nonce, ciphertext and tag alike.
    for (qsizetype i = 0; i < envelope->ciphertext.size(); ++i) {
        BackupEnvelope damaged = *envelope;
        // Flipping the lowest bit of byte i alone is enough to make opening fail.
        damaged.ciphertext[i] = char(damaged.ciphertext[i] ^ 0x01);
        EXPECT_TRUE(failsWith(service.decrypt(encodeBackupEnvelope(damaged), password),
                              BackupError::Code::wrongPasswordOrDamaged)) << "byte " << i;
    }
    BackupEnvelope cut = *envelope;
    // Dropping the last byte leaves a box one byte short.
    cut.ciphertext.chop(1);
    EXPECT_TRUE(failsWith(service.decrypt(encodeBackupEnvelope(cut), password), BackupError::Code::wrongPasswordOrDamaged));
}

TEST_F(BackupServiceTest, ShortCiphertextIsDamaged)
{
    // Sealing an empty payload gives the smallest possible box.
    auto envelope = decodeBackupEnvelope(handMadeBackup("", password));
    ASSERT_TRUE(envelope.ok());
    ASSERT_EQ(envelope->ciphertext.size(), 28);   // a box with an empty plaintext opens but is no content
    // Sizes 0, 1 and 27 are shorter than any box; 28 opens to empty text, which is not content.
    // All four must read as damage.
    for (qsizetype size : {0, 1, 27, 28}) {
        BackupEnvelope shortened = *envelope;
        shortened.ciphertext.truncate(size);
        EXPECT_TRUE(failsWith(service.decrypt(encodeBackupEnvelope(shortened), password),
                              BackupError::Code::wrongPasswordOrDamaged)) << size;
    }
}

// Only a payload version other than 1 gives unsupportedVersion, whatever its shape; every other
// fault found after opening counts as damage: a missing or non-array screenshots member, an id
// without data, an unparsable id, a non-Base64 or non-string data entry, a string version, or text
// that is not JSON.
TEST_F(BackupServiceTest, OpenedPayloadIsJudgedAfterOpening)
{
    struct Case { QByteArray payload; BackupError::Code expected; };
    const Case cases[] = {
        {R"({"version":2,"createdAt":5,"threads":[],"screenshots":[]})", BackupError::Code::unsupportedVersion},
        // A later version's payload need not have this version's shape.
        {R"({"version":2,"records":{}})", BackupError::Code::unsupportedVersion},
        {R"({"version":1,"createdAt":5,"threads":[]})", BackupError::Code::wrongPasswordOrDamaged},
        {R"({"version":1,"createdAt":5,"threads":[{}],"screenshots":[]})", BackupError::Code::wrongPasswordOrDamaged},
        {R"({"version":1,"createdAt":5,"threads":[],"screenshots":["6B29FC40-CA47-1067-B31D-00DD010662DA"]})",
         BackupError::Code::wrongPasswordOrDamaged},
        {R"({"version":1,"createdAt":5,"threads":[],"screenshots":["not-a-uuid","AAAA"]})",
         BackupError::Code::wrongPasswordOrDamaged},
        {R"({"version":1,"createdAt":5,"threads":[],"screenshots":["6B29FC40-CA47-1067-B31D-00DD010662DA","AA*A"]})",
         BackupError::Code::wrongPasswordOrDamaged},
        {R"({"version":1,"createdAt":5,"threads":[],"screenshots":["6B29FC40-CA47-1067-B31D-00DD010662DA",7]})",
         BackupError::Code::wrongPasswordOrDamaged},
        {R"({"version":1,"createdAt":5,"threads":[],"screenshots":{}})", BackupError::Code::wrongPasswordOrDamaged},
        {R"({"version":"1","createdAt":5,"threads":[],"screenshots":[]})", BackupError::Code::wrongPasswordOrDamaged},
        {"not json", BackupError::Code::wrongPasswordOrDamaged},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(failsWith(service.decrypt(handMadeBackup(c.payload, password), password), c.expected)) << c.payload.constData();
}

// The reader accepts any valid JSON, not just its own compact output: 1.0 as version, 1.5e2 as
// createdAt, and an empty string as an empty screenshot.
TEST_F(BackupServiceTest, ReadsPayloadsWrittenByOtherJsonWriters)
{
    // Escaped solidus, members in another order, unknown members, lower-case identifiers.
    const QByteArray payload = R"({ "screenshots" : ["6b29fc40-ca47-1067-b31d-00dd010662da", "+\/8=", )"
                               R"("6B29FC40-CA47-1067-B31D-00DD010662DB", ""], "extra": [1, {"a": null}],)"
                               R"( "threads": [], "createdAt": 1.5e2, "version": 1.0 })";
    auto read = service.decrypt(handMadeBackup(payload, password), password);
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    // 1.5e2 reads as 150 reference seconds.
    EXPECT_EQ(read->createdAt, Instant::fromReferenceSeconds(150));
    // A lower-case id in the file is found under the same UUID written in upper case, and "+\/8="
    // unescapes to "+/8=", the bytes fb ff.
    EXPECT_EQ(read->screenshots.value(QUuid::fromString(QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA"))),
              QByteArray::fromHex("fbff"));
    EXPECT_EQ(read->screenshots.size(), 2);
}
