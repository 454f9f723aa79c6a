/*
 * Checks resumeTitle's choice of label for a thread, in order. An application name wins ("Resume
 * in …") unless it is blank or equals the app's own name exactly. Failing that, a thread with
 * exactly one attachment gets "Open" plus that attachment's name. Anything else gets plain
 * "Resume".
 */
#include "views/common/ResumeTitle.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// Builds a file attachment with a fresh id. Only the name matters to the title, and the byte
// reference is filler.
FileAttachment file(const QString& name)
{
    return FileAttachment{QUuid::createUuid(), name, QByteArray("ref")};
}

// The index goes into the URL, so two links built in one case stay distinct even if their titles
// are the same.
LinkAttachment link(const QString& title, int index = 0)
{
    return LinkAttachment{QUuid::createUuid(), title, QUrl(QStringLiteral("https://example.org/%1").arg(index))};
}

// One row of the rule. The name becomes the gtest case name, so it must be a valid identifier.
struct TitleCase {
    const char* name;
    std::optional<QString> applicationName;
    QList<ThreadAttachment> attachments;
    QString expected;
};

class ResumeTitleRule : public ::testing::TestWithParam<TitleCase> {};

// Only the application name and the attachments are set. Every other thread field keeps its
// default, so the title depends on these two alone.
TEST_P(ResumeTitleRule, ApplicationThenOnlyAttachmentThenPlain)
{
    const TitleCase& c = GetParam();
    Thread thread;
    thread.context.applicationName = c.applicationName;
    thread.attachments = c.attachments;
    EXPECT_EQ(resumeTitle(thread), c.expected);
}

// The last argument names each generated test after its row, so a failure reports, for example,
// "Cases/ResumeTitleRule.twoLinks".
INSTANTIATE_TEST_SUITE_P(Cases, ResumeTitleRule, ::testing::Values(
    TitleCase{"application", QStringLiteral("Text Editor"), {}, QStringLiteral("Resume in Text Editor")},
    TitleCase{"applicationWinsOverOneFile", QStringLiteral("Text Editor"), {file(QStringLiteral("a.txt"))},
              QStringLiteral("Resume in Text Editor")},
    TitleCase{"applicationWinsOverOneLink", QStringLiteral("Text Editor"), {link(QStringLiteral("Notes 0"))},
              QStringLiteral("Resume in Text Editor")},
    TitleCase{"ownNameFallsThroughToTheFile", QStringLiteral("Pocketwisp"), {file(QStringLiteral("Budget.ods"))},
              QStringLiteral("Open Budget.ods")},
    TitleCase{"ownNameFallsThroughToTheLink", QStringLiteral("Pocketwisp"), {link(QStringLiteral("Notes 0"))},
              QStringLiteral("Open Notes 0")},
    TitleCase{"ownNameNothingElse", QStringLiteral("Pocketwisp"), {}, QStringLiteral("Resume")},
    TitleCase{"ownNameComparedExactlyAlone", QStringLiteral("pocketwisp"), {}, QStringLiteral("Resume in pocketwisp")},
    TitleCase{"ownNameComparedExactly", QStringLiteral("pocketwisp"), {file(QStringLiteral("a.txt"))},
              QStringLiteral("Resume in pocketwisp")},
    TitleCase{"onlyALink", std::nullopt, {link(QStringLiteral("Design notes"))}, QStringLiteral("Open Design notes")},
    TitleCase{"twoFiles", std::nullopt, {file(QStringLiteral("a.txt")), file(QStringLiteral("b.txt"))},
              QStringLiteral("Resume")},
    TitleCase{"twoLinks", std::nullopt, {link(QStringLiteral("Notes 0"), 0), link(QStringLiteral("Notes 1"), 1)},
              QStringLiteral("Resume")},
    TitleCase{"nothingAtAll", std::nullopt, {}, QStringLiteral("Resume")},
    // A blank name names no application: it must not read "Resume in ".
    TitleCase{"blankApplicationName", QStringLiteral("  "), {file(QStringLiteral("a.txt"))},
              QStringLiteral("Open a.txt")},
    TitleCase{"emptyApplicationName", QString(), {}, QStringLiteral("Resume")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pw
