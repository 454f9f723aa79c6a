/*
 * Tests the AES-256-GCM sealed box in its copying forms (seal, open) and its in-place forms
 * (sealInPlace, openInPlace), and the AesKey they use. A box is laid out as nonce, then
 * ciphertext, then tag. The tests check that published vectors open and that each form opens what
 * the other sealed, at sizes around the 16-byte block. They also check that every failure reports
 * its own EncryptionError code and that a failed in-place open leaves no recognisable plaintext.
 * For AesKey they check the 32-byte rule, the wiping of the source bytes and the zeroed state
 * after a move.
 */
#include "storage/AesKey.h"
#include "storage/EncryptionError.h"
#include "storage/SealedBox.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// Records a non-fatal failure when takeFrom rejects the bytes and returns a default key, so the
// test can carry on. takeFrom wipes the array it is given, which is why the argument is taken by
// value.
AesKey keyFrom(QByteArray bytes)
{
    auto key = AesKey::takeFrom(bytes);
    EXPECT_TRUE(key.ok());
    return key ? std::move(key).value() : AesKey();
}

// Gives a fixed key whose byte i is i*37+11 cut to a char. Byte 0 is 11, byte 1 is 48, and byte 7
// is 270, which wraps to 14.
AesKey sampleKey()
{
    QByteArray bytes(32, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 37 + 11);
    return keyFrom(bytes);
}

// Gives a fixed plaintext of any length whose byte i is i*131+7 cut to a char. A size of 0 gives
// an empty array.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 131 + 7);
    return bytes;
}

// A buffer as the in-place seal wants it: room for the nonce, the plaintext, spare room for the tag.
QByteArray roomFor(const QByteArray& plaintext)
{
    QByteArray buffer;
    // Reserving the full sealed size lets sealInPlace append the tag without reallocating. The
    // storage-pointer check in EachFormOpensWhatTheOtherSealed depends on that.
    buffer.reserve(sealedbox::nonceSize + plaintext.size() + sealedbox::tagSize);
    // Only the nonce slot is added to the size. The tag's room exists in capacity alone.
    buffer.append(sealedbox::nonceSize, '\0');
    buffer.append(plaintext);
    return buffer;
}

::testing::AssertionResult failsWith(const Error& error, EncryptionError::Code code)
{
    // Passes only for the expected code. Otherwise the log shows the domain, code and message that
    // actually arrived.
    if (EncryptionError::is(error, code))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "domain " << int(error.domain) << " code " << error.code << ": "
                                         << error.message.toStdString();
}

// Published AES-256-GCM vectors with a 96-bit IV and no additional data (McGrew and Viega,
// test cases 13 to 15), in the combined layout.
TEST(SealedBox, OpensPublishedVectorsInPlaceAndAsCopies)
{
    struct Case { const char* key; const char* nonce; const char* plaintext; const char* ciphertext; const char* tag; };
    const Case cases[] = {
        {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "",
         "530f8afbc74536b9a963b4f1c4cb738b"},
        {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
         "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
        {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
         "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
         "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad",
         "b094dac5d93471bdec1a502270e3cc6c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ciphertext);
        const AesKey key = keyFrom(QByteArray::fromHex(c.key));
        // The 24 hex digits of a nonce make 12 bytes and the 32 hex digits of a tag make 16. The
        // empty-plaintext case is therefore a 28-byte box, the shortest one that can open.
        const QByteArray box = QByteArray::fromHex(c.nonce) + QByteArray::fromHex(c.ciphertext) + QByteArray::fromHex(c.tag);
        const QByteArray plaintext = QByteArray::fromHex(c.plaintext);

        auto copy = sealedbox::open(key, box);
        ASSERT_TRUE(copy.ok()) << copy.error().message.toStdString();
        EXPECT_EQ(*copy, plaintext);

        // openInPlace gets its own copy. On success the buffer shrinks to exactly the plaintext.
        QByteArray buffer = box;
        ASSERT_TRUE(sealedbox::openInPlace(key, buffer).ok());
        EXPECT_EQ(buffer, plaintext);
    }
}

TEST(SealedBox, EachFormOpensWhatTheOtherSealed)
{
    const AesKey key = sampleKey();
    // Sizes 15, 16 and 17 sit on either side of a 16-byte block. 4099 spans many blocks and ends
    // with a partial one.
    for (qsizetype size : {0, 1, 15, 16, 17, 4099}) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        const QByteArray plaintext = pattern(size);

        QByteArray inPlace = roomFor(plaintext);
        // Remembered so the test can prove the tag went into the reserved capacity rather than
        // into a new allocation.
        const char* storage = inPlace.constData();
        ASSERT_TRUE(sealedbox::sealInPlace(key, inPlace).ok());
        EXPECT_EQ(inPlace.constData(), storage) << "the reserved room must be used, not a copy";
        // For size 17 the sealed buffer holds nonceSize + 17 + tagSize bytes, the same size the
        // copying seal must give.
        ASSERT_EQ(inPlace.size(), sealedbox::nonceSize + size + sealedbox::tagSize);
        auto opened = sealedbox::open(key, inPlace);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(*opened, plaintext);

        auto copy = sealedbox::seal(key, plaintext);
        ASSERT_TRUE(copy.ok());
        ASSERT_EQ(copy->size(), inPlace.size());
        EXPECT_NE(copy->first(sealedbox::nonceSize), inPlace.first(sealedbox::nonceSize)) << "a fresh nonce every time";
        QByteArray buffer = *copy;
        // detach() gives buffer its own storage, apart from *copy. The pointer taken next is then
        // the memory openInPlace really works in.
        buffer.detach();
        const char* sealedStorage = buffer.constData();
        ASSERT_TRUE(sealedbox::openInPlace(key, buffer).ok());
        EXPECT_EQ(buffer, plaintext);
        // An empty result has no position worth checking. A non-empty plaintext must start
        // nonceSize bytes into the same allocation.
        if (size > 0) {
            EXPECT_EQ(buffer.constData(), sealedStorage + sealedbox::nonceSize) << "opened where it lies";
        }
    }
}

TEST(SealedBox, FailuresNameTheirReason)
{
    const AesKey key = sampleKey();
    // "resume here" is 11 bytes, so the box is 12 + 11 + 16 = 39 bytes.
    const QByteArray box = *sealedbox::seal(key, "resume here");
    // Each case inverts the lowest bit of one byte at a known place and changes nothing else.
    auto flipped = [&](qsizetype at) {
        QByteArray altered = box;
        altered[at] = char(altered[at] ^ 0x01);
        return altered;
    };
    struct Case { const char* what; QByteArray box; EncryptionError::Code expected; };
    // A 27-byte box is one byte short of nonce plus tag and fails on length alone. 28 bytes pass
    // the length check and fail only at the tag. Cutting one byte from the 39-byte box leaves 38,
    // so that case also fails authentication rather than length.
    const Case cases[] = {
        {"empty", QByteArray(), EncryptionError::Code::boxTooShort},
        {"27 bytes", box.first(27), EncryptionError::Code::boxTooShort},
        {"28 bytes that are no box", QByteArray(28, 'x'), EncryptionError::Code::authenticationFailed},
        {"nonce changed", flipped(0), EncryptionError::Code::authenticationFailed},
        {"ciphertext changed", flipped(sealedbox::nonceSize + 3), EncryptionError::Code::authenticationFailed},
        {"tag changed", flipped(box.size() - 1), EncryptionError::Code::authenticationFailed},
        {"cut by one", box.first(box.size() - 1), EncryptionError::Code::authenticationFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto copy = sealedbox::open(key, c.box);
        ASSERT_FALSE(copy.ok());
        EXPECT_TRUE(failsWith(copy.error(), c.expected));
        // Every case also runs through openInPlace on a copy, so both forms must report the same
        // code.
        QByteArray buffer = c.box;
        auto inPlace = sealedbox::openInPlace(key, buffer);
        ASSERT_FALSE(inPlace.ok());
        EXPECT_TRUE(failsWith(inPlace.error(), c.expected));
    }

    // Thirty-two 'o' bytes make a key of valid size, so authentication is the only check left to
    // fail.
    auto otherKey = sealedbox::open(keyFrom(QByteArray(32, 'o')), box);
    ASSERT_FALSE(otherKey.ok());
    EXPECT_TRUE(failsWith(otherKey.error(), EncryptionError::Code::authenticationFailed));

    // A buffer shorter than the nonce cannot hold even an empty box. sealInPlace reports this as
    // invalidBox, not boxTooShort.
    QByteArray noRoom(sealedbox::nonceSize - 1, '\0');
    auto sealed = sealedbox::sealInPlace(key, noRoom);
    ASSERT_FALSE(sealed.ok());
    EXPECT_TRUE(failsWith(sealed.error(), EncryptionError::Code::invalidBox));
}

TEST(SealedBox, AFailedOpenInPlaceLeavesNoPlaintextBehind)
{
    const AesKey key = sampleKey();
    const QByteArray secret("the plaintext that must not survive a failed open");
    QByteArray buffer = *sealedbox::seal(key, secret);
    // Flipping the high bit of the last tag byte keeps the length valid, so openInPlace gets as
    // far as authentication.
    buffer[buffer.size() - 1] = char(buffer[buffer.size() - 1] ^ 0x80);
    ASSERT_FALSE(sealedbox::openInPlace(key, buffer).ok());
    // Searching the whole buffer for the first 8 secret bytes catches decrypted text left
    // anywhere, whatever else openInPlace left behind.
    EXPECT_FALSE(buffer.contains(secret.first(8)));
}

TEST(AesKey, TakesExactly32BytesAndWipesTheSourceEitherWay)
{
    // The lengths lie on both sides of 32, with 0 and 64 as extremes. Only 32 may succeed.
    for (qsizetype length : {0, 16, 31, 32, 33, 64}) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        QByteArray bytes = pattern(length);
        const QByteArray original = bytes;
        auto key = AesKey::takeFrom(bytes);
        // The source must read as zeros of its original length whether the key was taken or
        // refused, so it is wiped but not resized.
        EXPECT_EQ(bytes, QByteArray(length, '\0'));
        if (length == 32) {
            ASSERT_TRUE(key.ok());
            EXPECT_EQ(key->toByteArray(), original);
        } else {
            ASSERT_FALSE(key.ok());
            EXPECT_TRUE(failsWith(key.error(), EncryptionError::Code::invalidKeySize));
        }
    }
}

TEST(AesKey, AMovedFromKeyHoldsNothing)
{
    AesKey first = sampleKey();
    const QByteArray bytes = first.toByteArray();
    // Both move construction and move assignment must leave the source reading as 32 zero bytes.
    AesKey second(std::move(first));
    EXPECT_EQ(second.toByteArray(), bytes);
    EXPECT_EQ(first.toByteArray(), QByteArray(32, '\0'));   // NOLINT(bugprone-use-after-move)
    AesKey third;
    third = std::move(second);
    EXPECT_EQ(third.toByteArray(), bytes);
    EXPECT_EQ(second.toByteArray(), QByteArray(32, '\0'));   // NOLINT(bugprone-use-after-move)
}

} // namespace
} // namespace pw
