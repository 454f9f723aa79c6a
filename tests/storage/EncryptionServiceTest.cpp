/*
 * Checks EncryptionService over an in-memory key provider: a sealed box is a 12-byte nonce, then
 * ciphertext as long as the plaintext, then a 16-byte tag. Any changed byte or wrong key fails as
 * authenticationFailed, boxes under 28 bytes fail as boxTooShort, keys not 32 bytes long fail as
 * invalidKeySize, and key-provider errors come back unchanged. The fixture's provider is shared
 * with the service, so a test can swap the key, delete it or inject a failure between calls.
 */
#include "storage/EncryptionError.h"
#include "storage/EncryptionService.h"
#include "storage/KeyProviderError.h"
#include "support/InMemoryKeyProvider.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

class EncryptionServiceTest : public ::testing::Test {
protected:
    // Shared with the service, so setKey, deleteKey and failWith on it change what the service's
    // next operation sees.
    std::shared_ptr<test::InMemoryKeyProvider> keys = std::make_shared<test::InMemoryKeyProvider>();
    // Declared after keys, so keys is already built when the service is constructed from it.
    EncryptionService service{keys};

    QByteArray seal(const QByteArray& plaintext)
    {
        auto box = service.encrypt(plaintext);
        EXPECT_TRUE(box.ok()) << box.error().message.toStdString();
        // Gives an empty array on failure, so the caller's own checks fail instead of reading a
        // missing value.
        return box.ok() ? box.value() : QByteArray();
    }
};

TEST_F(EncryptionServiceTest, SealingTwiceGivesDifferentBoxesThatBothOpen)
{
    const QByteArray plaintext("the note of a thread");
    const QByteArray first = seal(plaintext);
    const QByteArray second = seal(plaintext);

    // For this 20-byte plaintext the box is 12 + 20 + 16 = 48 bytes.
    EXPECT_EQ(first.size(), 12 + plaintext.size() + 16);
    EXPECT_NE(first.left(12), second.left(12)) << "every seal needs a fresh nonce";
    EXPECT_NE(first, second);
    EXPECT_EQ(service.decrypt(first).value(), plaintext);
    EXPECT_EQ(service.decrypt(second).value(), plaintext);
}

TEST_F(EncryptionServiceTest, EmptyPlaintextGivesA28ByteBoxThatOpensToEmpty)
{
    const QByteArray box = seal({});
    // Nonce plus tag alone: 12 + 0 + 16 = 28, the smallest valid box.
    EXPECT_EQ(box.size(), 28);
    auto opened = service.decrypt(box);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(opened.value().isEmpty());
}

// The box is the standard AES-GCM combined layout: nonce | ciphertext | tag. Published
// AES-256-GCM vectors (all-zero key and nonce) open as such.
TEST_F(EncryptionServiceTest, OpensStandardCombinedBoxes)
{
    keys->setKey(QByteArray(32, '\0'));
    const QByteArray nonce(12, '\0');

    const QByteArray emptyBox = nonce + fromHex("530f8afbc74536b9a963b4f1c4cb738b");
    auto empty = service.decrypt(emptyBox);
    ASSERT_TRUE(empty.ok()) << empty.error().message.toStdString();
    EXPECT_TRUE(empty.value().isEmpty());

    const QByteArray box = nonce + fromHex("cea7403d4d606b6e074ec5d3baf39d18") + fromHex("d0d1c8a799996bf0265b98b5d48ab919");
    auto block = service.decrypt(box);
    ASSERT_TRUE(block.ok()) << block.error().message.toStdString();
    EXPECT_EQ(block.value(), QByteArray(16, '\0'));
}

TEST_F(EncryptionServiceTest, ChangingAnyByteMakesOpeningFail)
{
    const QByteArray box = seal("resume here");
    // "resume here" is 11 bytes, so the box is 39 bytes.
    ASSERT_EQ(box.size(), 12 + 11 + 16);
    // Every one of the 39 offsets, across nonce, ciphertext and tag, is altered with three masks
    // (lowest bit, highest bit, all bits): 117 opens. The length stays the same, so each failure
    // must come from the tag check, not the length check.
    for (qsizetype offset = 0; offset < box.size(); ++offset) {
        for (const char flip : {'\x01', '\x80', '\xff'}) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " xor " << int(static_cast<unsigned char>(flip)));
            QByteArray altered = box;
            altered[offset] = static_cast<char>(altered[offset] ^ flip);
            auto opened = service.decrypt(altered);
            ASSERT_FALSE(opened.ok());
            EXPECT_TRUE(EncryptionError::is(opened.error(), EncryptionError::Code::authenticationFailed))
                << opened.error().message.toStdString();
        }
    }
}

TEST_F(EncryptionServiceTest, BoxesShorterThan28BytesFailAsTooShort)
{
    const QByteArray box = seal({});
    // Lengths 0 to 27 are all below the 28-byte minimum, so each must fail on length before any
    // key or tag is used.
    for (qsizetype length = 0; length < 28; ++length) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        auto opened = service.decrypt(box.left(length));
        ASSERT_FALSE(opened.ok());
        EXPECT_TRUE(EncryptionError::is(opened.error(), EncryptionError::Code::boxTooShort));
    }
    // Cutting a longer box keeps it long enough but breaks the tag.
    const QByteArray longer = seal("0123456789");
    // The 10-byte plaintext gives a 38-byte box; cut to 37 it still passes the length check and
    // fails at the tag.
    auto cut = service.decrypt(longer.left(longer.size() - 1));
    ASSERT_FALSE(cut.ok());
    EXPECT_TRUE(EncryptionError::is(cut.error(), EncryptionError::Code::authenticationFailed));
}

TEST_F(EncryptionServiceTest, ABoxSealedUnderAnotherKeyDoesNotOpen)
{
    const QByteArray box = seal("private");
    // After deletion the provider makes a new key on the next fetch, so the decrypt below uses a
    // key other than the sealing one.
    ASSERT_TRUE(keys->deleteKey().ok());
    auto opened = service.decrypt(box);
    ASSERT_FALSE(opened.ok());
    EXPECT_TRUE(EncryptionError::is(opened.error(), EncryptionError::Code::authenticationFailed));
    EXPECT_EQ(opened.error().message, QStringLiteral(
        "Encrypted data could not be authenticated: it was sealed with another key or altered."));
}

TEST_F(EncryptionServiceTest, FetchesTheKeyForEveryOperation)
{
    const QByteArray box = seal("a");
    ASSERT_TRUE(service.decrypt(box).ok());
    ASSERT_TRUE(service.decrypt(box).ok());
    // One seal and two opens make three fetches, yet only the first created a key: the service
    // keeps no key between operations.
    EXPECT_EQ(keys->loads(), 3);
    EXPECT_EQ(keys->creations(), 1);
}

TEST_F(EncryptionServiceTest, KeyProviderFailuresPassThroughUnchanged)
{
    const QByteArray box = seal("a");
    // From here on every key fetch fails with this code.
    keys->failWith(-25308);
    // Both calls run before the loop starts; each must carry the provider's domain, code and
    // message untouched.
    for (auto result : {service.encrypt("a"), service.decrypt(box)}) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().domain, ErrorDomain::KeyProvider);
        EXPECT_EQ(result.error().code, -25308);
        EXPECT_EQ(result.error().message, QStringLiteral("Keychain error -25308."));
    }
}

TEST_F(EncryptionServiceTest, KeysOfTheWrongLengthFailCleanly)
{
    // Only 32 bytes is accepted; lengths on both sides of it are tried. The 40-byte box below is
    // past the 28-byte minimum, so the key size is what it fails on.
    for (const qsizetype length : {0, 16, 31, 33, 64}) {
        SCOPED_TRACE(testing::Message() << "key length " << length);
        keys->setKey(QByteArray(length, 'k'));
        auto sealed = service.encrypt("a");
        ASSERT_FALSE(sealed.ok());
        EXPECT_TRUE(EncryptionError::is(sealed.error(), EncryptionError::Code::invalidKeySize));
        auto opened = service.decrypt(QByteArray(40, 'b'));
        ASSERT_FALSE(opened.ok());
        EXPECT_TRUE(EncryptionError::is(opened.error(), EncryptionError::Code::invalidKeySize));
    }
}

TEST(EncryptionErrorTest, MessagesAreFixed)
{
    // Messages are fixed text; the keychain one embeds the code, which is also kept as the error's
    // code.
    EXPECT_EQ(EncryptionError::invalidBox().message, QStringLiteral("Encrypted data is invalid."));
    EXPECT_EQ(EncryptionError::invalidBox().domain, ErrorDomain::Encryption);
    EXPECT_EQ(KeyProviderError::keychain(-25308).message, QStringLiteral("Keychain error -25308."));
    EXPECT_EQ(KeyProviderError::keychain(2).message, QStringLiteral("Keychain error 2."));
    EXPECT_EQ(KeyProviderError::keychain(-25308).code, -25308);
}

} // namespace
} // namespace pw
