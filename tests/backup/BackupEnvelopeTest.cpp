/*
 * Checks that the backup envelope is read by its JSON members, not by byte layout, and that
 * malformed files fail in the Json error domain with a specific JsonErrorCode. A real file is
 * written by BackupService::encrypt with fastIterations; partsOf reads its salt and ciphertext
 * back as base64, which are spliced into hand-written layouts that decrypt must turn into the same
 * content. The last test checks that a parse error reports the offset QJsonDocument gives for the
 * whole file.
 */
#include "BackupTestSupport.h"

#include "backup/BackupService.h"
#include "model/JsonError.h"

#include <QJsonParseError>

#include <gtest/gtest.h>

using namespace pw;
using namespace pw::test;

namespace {

const QString password = QStringLiteral("correct horse");

// A valid file's four members, to be laid out in different ways.
struct Parts {
    QByteArray salt;
    QByteArray ciphertext;
};

Parts partsOf(const QByteArray& file)
{
    // Parses the envelope without decrypting; EXPECT rather than ASSERT because the helper returns
    // a value.
    auto envelope = decodeBackupEnvelope(file);
    EXPECT_TRUE(envelope.ok());
    return {envelope->salt.toBase64(), envelope->ciphertext.toBase64()};
}

QByteArray escapedSolidus(QByteArray base64)
{
    // Each "/" becomes the JSON escape "\/", which decodes back to "/": "ab/c" becomes "ab\/c".
    return base64.replace("/", "\\/");
}

} // namespace

TEST(BackupEnvelope, ReadsAnyValidJsonLayoutOfTheEnvelope)
{
    const BackupService service{fastIterations};
    const BackupContent content = sampleContent();
    auto written = service.encrypt(content, password);
    ASSERT_TRUE(written.ok());
    const Parts p = partsOf(*written);
    // Base64 may contain "/" but need not; without one the escaped layouts would equal the plain
    // ones.
    ASSERT_TRUE(p.ciphertext.contains('/'));   // so that the escaped forms below mean something

    // The layouts vary member order, whitespace, number form (1e4 for 10000), escaped slashes,
    // unknown members holding the key name in nested strings, and an escaped key; each must
    // decrypt to the same content.
    const QByteArray layouts[] = {
        "{\"ciphertext\":\"" + p.ciphertext + "\",\"iterations\":10000,\"salt\":\"" + p.salt + "\",\"version\":1}",
        "\n{ \"version\" : 1 ,\r\n\t\"salt\" : \"" + p.salt + "\", \"iterations\" : 1e4, \"ciphertext\" : \""
            + p.ciphertext + "\" }\n",
        // Another writer's escaped solidus.
        "{\"version\":1,\"salt\":\"" + escapedSolidus(p.salt) + "\",\"iterations\":10000,\"ciphertext\":\""
            + escapedSolidus(p.ciphertext) + "\"}",
        // Unknown members, one of them holding the member name in nested strings and keys.
        "{\"note\":{\"ciphertext\":\"AAAA\",\"list\":[\"}\",\"\\\"ciphertext\\\":\"]},\"version\":1,"
        "\"salt\":\"" + p.salt + "\",\"iterations\":10000,\"ciphertext\":\"" + p.ciphertext + "\",\"z\":null}",
        // A key written with an escape.
        "{\"version\":1,\"salt\":\"" + p.salt + "\",\"iterations\":10000,\"cipher\\u0074ext\":\"" + p.ciphertext + "\"}",
    };
    for (const QByteArray& layout : layouts) {
        auto read = service.decrypt(layout, password);
        ASSERT_TRUE(read.ok()) << read.error().message.toStdString() << "\n" << layout.left(300).constData();
        EXPECT_EQ(*read, content);
    }
}

TEST(BackupEnvelope, MalformedFilesFailWithTheJsonDecodersOwnError)
{
    // Placeholders well formed enough that each case below fails only on the member it changes.
    const QByteArray salt = "\"AAAAAAAAAAAAAAAAAAAAAA==\"";
    const QByteArray box = "\"" + QByteArray(40, 'A') + "\"";
    struct Case { QByteArray file; JsonErrorCode code; };
    // Unparseable text, trailing data, truncation, a missing comma, a fractional iteration count
    // and bad base64 map to dataCorrupted; a non-object or wrong member type to typeMismatch; a
    // missing member to keyNotFound; null to valueNotFound.
    const Case cases[] = {
        {"", JsonErrorCode::dataCorrupted},
        {"not json", JsonErrorCode::dataCorrupted},
        {"PK\x03\x04", JsonErrorCode::dataCorrupted},
        {"[1,2]", JsonErrorCode::typeMismatch},
        {"{\"version\":1,\"iterations\":10000,\"ciphertext\":" + box + "}", JsonErrorCode::keyNotFound},
        {"{\"version\":1,\"salt\":" + salt + ",\"iterations\":10000}", JsonErrorCode::keyNotFound},
        {"{\"salt\":" + salt + ",\"iterations\":10000,\"ciphertext\":" + box + "}", JsonErrorCode::keyNotFound},
        {"{\"version\":1,\"salt\":null,\"iterations\":10000,\"ciphertext\":" + box + "}", JsonErrorCode::valueNotFound},
        {"{\"version\":1,\"salt\":16,\"iterations\":10000,\"ciphertext\":" + box + "}", JsonErrorCode::typeMismatch},
        {"{\"version\":\"1\",\"salt\":" + salt + ",\"iterations\":10000,\"ciphertext\":" + box + "}",
         JsonErrorCode::typeMismatch},
        {"{\"version\":1,\"salt\":" + salt + ",\"iterations\":10000.5,\"ciphertext\":" + box + "}",
         JsonErrorCode::dataCorrupted},
        {"{\"version\":1,\"salt\":" + salt + ",\"iterations\":10000,\"ciphertext\":[]}", JsonErrorCode::typeMismatch},
        {"{\"version\":1,\"salt\":\"AAA\",\"iterations\":10000,\"ciphertext\":" + box + "}", JsonErrorCode::dataCorrupted},
        {"{\"version\":1,\"salt\":" + salt + ",\"iterations\":10000,\"ciphertext\":\"AAAA*AAA\"}", JsonErrorCode::dataCorrupted},
        {"{\"version\":1,\"salt\":" + salt + ",\"iterations\":10000,\"ciphertext\":\"AAAAAA\"}", JsonErrorCode::dataCorrupted},
        {"{\"version\":1,\"salt\":" + salt + ",\"iterations\":10000,\"ciphertext\":\"AA\\nAA\"}", JsonErrorCode::dataCorrupted},
        {"{\"version\":1,\"salt\":" + salt + ",\"iterations\":10000,\"ciphertext\":" + box + "} x", JsonErrorCode::dataCorrupted},
        {"{\"version\":1,\"salt\":" + salt + ",\"iterations\":10000,\"ciphertext\":" + box, JsonErrorCode::dataCorrupted},
        {"{\"version\":1,\"salt\":" + salt + ",\"iterations\":10000 \"ciphertext\":" + box + "}", JsonErrorCode::dataCorrupted},
    };
    const BackupService service{fastIterations};
    for (const auto& c : cases) {
        auto read = service.decrypt(c.file, password);
        ASSERT_FALSE(read.ok()) << c.file.constData();
        // Both the domain and the numeric code must match, and the message must not be empty.
        EXPECT_EQ(read.error().domain, ErrorDomain::Json) << c.file.constData() << ": " << read.error().message.toStdString();
        EXPECT_EQ(read.error().code, int(c.code)) << c.file.constData() << ": " << read.error().message.toStdString();
        EXPECT_FALSE(read.error().message.isEmpty());
    }
}

TEST(BackupEnvelope, ReportsWhereTheFileStopsBeingJson)
{
    // The offset is that of the file as given, also for a fault past the ciphertext's text.
    const QByteArray file = "{\"version\":1,\"salt\":\"AAAA\",\"ciphertext\":\"" + QByteArray(4000, 'A')
                          + "\",\"iterations\":tru}";
    QJsonParseError expected{};
    QJsonDocument::fromJson(file, &expected);
    // Guards the premise: the fault must lie beyond the ciphertext's text.
    ASSERT_GT(expected.offset, 4000);
    auto read = decodeBackupEnvelope(file);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().message.contains(QStringLiteral("offset %1").arg(expected.offset)))
        << read.error().message.toStdString();
}
