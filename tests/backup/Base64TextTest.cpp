#include "backup/Base64Text.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace pw;

TEST(Base64Text, ReadsOnlyPaddedStandardBase64)
{
    struct Case { QByteArray text; std::optional<QByteArray> bytes; };
    const Case cases[] = {
        {"", QByteArray()},
        {"QQ==", QByteArray("A")},
        {"QUI=", QByteArray("AB")},
        {"QUJD", QByteArray("ABC")},
        {"+/8=", QByteArray::fromHex("fbff")},
        {"QQ", std::nullopt},          // unpadded
        {"QQ=", std::nullopt},
        {"QU=I", std::nullopt},        // padding inside
        {"Q===", std::nullopt},
        {"=QQ=", std::nullopt},
        {"QQ==QQ==", std::nullopt},
        {" QQ=", std::nullopt},        // white space at either end or inside
        {"QQ= ", std::nullopt},
        {"    QQ==", std::nullopt},
        {"QQ==    ", std::nullopt},
        {"QU\nJD", std::nullopt},
        {"-_8=", std::nullopt},        // the URL alphabet
        {"QU\"D", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64::decode(c.text), c.bytes) << c.text.constData();
}

TEST(Base64Text, LargeInputsGoThroughInSlices)
{
    // Sizes around the coder's slices (3 MiB of bytes, 4 MiB of text), up to several slices
    // coded on more than one thread.
    QByteArray bytes(9 * 1024 * 1024 + 2, Qt::Uninitialized);
    QRandomGenerator generator(5);
    for (char& b : bytes)
        b = char(generator.generate());
    for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(3 << 20), (qsizetype(3) << 20) + 1, bytes.size()}) {
        QByteArray text("prefix");
        base64::append(text, QByteArrayView(bytes).first(size));
        ASSERT_EQ(text.sliced(6), bytes.first(size).toBase64()) << size;
        EXPECT_EQ(base64::decode(QByteArrayView(text).sliced(6)), bytes.first(size)) << size;
    }

    // White space that ends one slice would be trimmed away by the coder; it is refused.
    QByteArray text = bytes.toBase64();
    text.replace((4 << 20) - 4, 4, "    ");
    EXPECT_EQ(base64::decode(text), std::nullopt);
}
