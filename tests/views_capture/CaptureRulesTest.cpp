/*
 * Tests two pure rules used by the capture view: how a base text and a dictation transcript are
 * combined, and which typed text is accepted as a web-link attachment.
 */
#include "views/capture/TranscriptMerge.h"
#include "views/capture/WebLink.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

struct MergeCase {
    const char* base;
    const char* transcript;
    const char* expected;
};

TEST(TranscriptMerge, TrimmedBaseOneSpaceTrimmedTranscript)
{
    const MergeCase cases[] = {
        {"I was in the budget sheet", "check row forty", "I was in the budget sheet check row forty"},
        {"  I was in the budget sheet \n", " check row ", "I was in the budget sheet check row"},
        {"", "check", "check"},
        {" \n\t", "check", "check"},
        {"I was here  ", "   ", "I was here"},
        {"I was here", "", "I was here"},
        {"  ", " \n ", ""},
        {"line one\nline two", "next", "line one\nline two next"},
    };
    for (const MergeCase& c : cases) {
        EXPECT_EQ(combined(QString::fromUtf8(c.base), QString::fromUtf8(c.transcript)), QString::fromUtf8(c.expected))
            << "base '" << c.base << "' transcript '" << c.transcript << "'";
    }
}

struct LinkCase {
    const char* text;
    const char* title;   // nullptr: refused
};

// Only http or https text with a host and no spaces is accepted, and it is taken as is, without
// trimming. The title is the lower-cased host without its port.
TEST(WebLink, OnlyCompleteHttpAndHttpsAddressesWithAHost)
{
    const LinkCase cases[] = {
        {"https://example.com/budget?q=1", "example.com"},
        {"http://intranet.local:8080/x", "intranet.local"},
        {"HTTPS://Example.com/x", "example.com"},   // scheme compared in lower case
        {"example.com", nullptr},                   // bare host, no scheme
        {"ftp://example.com/file", nullptr},
        {"mailto:ana@example.com", nullptr},
        {"http:example.com", nullptr},              // a scheme but no host
        {"https://", nullptr},
        {" https://example.com", nullptr},          // taken as it stands, not trimmed
        {"https://example.com/a b", nullptr},
        {"", nullptr},
    };
    for (const LinkCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto link = webLinkAttachment(text);
        if (!c.title) {
            EXPECT_FALSE(link.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(link.has_value()) << c.text;
        EXPECT_EQ(link->title, QString::fromUtf8(c.title)) << c.text;
        EXPECT_EQ(link->url.scheme(), text.section(QLatin1Char(':'), 0, 0).toLower()) << c.text;
        EXPECT_FALSE(link->id.isNull());
    }
    // The message shown when typed text is refused as a link.
    EXPECT_EQ(incompleteLinkMessage(), QStringLiteral("Enter a complete http or https link."));
}

} // namespace
} // namespace pw
