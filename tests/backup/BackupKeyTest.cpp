/*
 * Checks deriveBackupKey as PBKDF2 with HMAC-SHA256: known vectors, a one-iteration key equal to
 * the first HMAC block computed directly through OpenSSL, and rejection of iteration counts below
 * one as an invalid archive.
 */
#include "backup/BackupError.h"
#include "backup/BackupKey.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

using namespace pw;

namespace {

QByteArray keyBytes(const QString& password, const QByteArray& salt, std::int64_t iterations)
{
    auto key = deriveBackupKey(password, salt, iterations);
    EXPECT_TRUE(key.ok()) << iterations;
    // An empty result on failure makes the comparison fail too, after the iteration count is
    // reported.
    return key ? key->toByteArray() : QByteArray();
}

} // namespace

TEST(BackupKey, MatchesPublishedPbkdf2HmacSha256Vectors)
{
    struct Case { const char* password; const char* salt; std::int64_t iterations; const char* hex; };
    const Case cases[] = {
        {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        // The first block of the dkLen 64 vector of RFC 7914, section 11.
        {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyBytes(QString::fromUtf8(c.password), c.salt, c.iterations).toHex(), QByteArray(c.hex))
            << c.password << " " << c.iterations;
}

TEST(BackupKey, OneIterationIsTheFirstHmacBlockAlone)
{
    const QString password = QString::fromUtf8(" pässwörd 🦊 ");
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray secret = password.toUtf8();   // as typed: no trimming, no normalisation
    // The first PBKDF2 block is the HMAC of the salt followed by the big-endian block index 1;
    // with one iteration the 32-byte key is exactly that block.
    const QByteArray block = salt + QByteArray::fromHex("00000001");
    unsigned char u1[32];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(block.constData()),
         size_t(block.size()), u1, &length);
    ASSERT_EQ(length, 32u);
    EXPECT_EQ(keyBytes(password, salt, 1), QByteArray(reinterpret_cast<const char*>(u1), 32));
}

TEST(BackupKey, FewerThanOneIterationIsNotAnArchive)
{
    // Zero and a negative count both give the same invalid-archive error and user message.
    for (std::int64_t iterations : {0, -1}) {
        auto key = deriveBackupKey(QStringLiteral("password"), "salt", iterations);
        ASSERT_FALSE(key.ok());
        EXPECT_TRUE(BackupError::is(key.error(), BackupError::Code::invalidArchive));
        EXPECT_EQ(key.error().message, QStringLiteral("This is not a valid Pocketwisp backup."));
    }
}
