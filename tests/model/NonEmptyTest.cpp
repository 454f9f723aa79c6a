/*
 * Checks that nonEmpty trims white space at both ends and keeps inner spaces, and that it gives no
 * value when only white space remains, including Unicode separators and wide spaces.
 */
#include "model/Thread.h"

#include <gtest/gtest.h>

using pw::nonEmpty;

TEST(NonEmpty, TrimsOuterWhiteSpaceAndKeepsInner)
{
    struct Case { QString input; std::optional<QString> expected; };
    const Case cases[] = {
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral(" \t\n\r "), std::nullopt},
        {QString::fromUtf8("\u2028\u2029\u00a0\u3000"), std::nullopt},
        {QStringLiteral("  two words \n"), QStringLiteral("two words")},
        {QStringLiteral("x"), QStringLiteral("x")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nonEmpty(c.input), c.expected) << c.input.toStdString();
}
