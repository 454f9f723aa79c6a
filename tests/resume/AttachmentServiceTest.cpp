/*
 * Tests how AttachmentService opens link and file attachments through a fake opener, and how
 * FileReference records a file and later resolves it. Links are judged only by their scheme, and
 * the scheme's letter case does not matter. File tests write real files into a temporary folder
 * and make a reference from each one. They then rename, move, delete or replace the file and
 * expect open to report staleBookmark without opening anything. Damaged reference bytes are built
 * by editing the JSON of a good reference, and each must fail as referenceDamaged.
 */
#include "ResumeFakes.h"

#include "services/resume/AttachmentError.h"
#include "services/resume/AttachmentService.h"
#include "services/resume/FileReference.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace pw {
namespace {

// Each call gets a fresh id and no title. QUrl parses tolerantly, so text without a scheme still
// becomes a URL, just one whose scheme is empty.
ThreadAttachment link(const QString& url)
{
    return LinkAttachment{QUuid::createUuid(), std::nullopt, QUrl(url)};
}

TEST(AttachmentLinks, OnlyWebLinksAreOpenedWhateverTheirLetterCase)
{
    // Each case pairs an address with whether the service should pass it to the opener.
    struct Case {
        QString url;
        bool opens;
    };
    // The mixed-case http and https rows expect the scheme check to ignore letter case. The
    // mailto, file, ftp, javascript and scheme-less rows must all fail with the same
    // unsupportedLink error.
    const Case cases[] = {
        {QStringLiteral("http://example.org/a"), true},
        {QStringLiteral("https://example.org/a"), true},
        {QStringLiteral("HTTPS://EXAMPLE.ORG/A"), true},
        {QStringLiteral("HtTp://example.org"), true},
        {QStringLiteral("mailto:someone@example.org"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("ftp://example.org/file"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("example.org/no-scheme"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // A new opener for each case, so the count checked below only holds this case's URL.
        test::FakeOpener opener;
        auto opened = AttachmentService(opener).open(link(c.url));
        EXPECT_EQ(opened.ok(), c.opens);
        // A refused link must not reach the opener at all, not even as an attempt.
        EXPECT_EQ(opener.opened.size(), c.opens ? 1 : 0);
        if (!c.opens) {
            EXPECT_TRUE(AttachmentError::is(opened.error(), AttachmentError::Code::unsupportedLink));
            EXPECT_EQ(opened.error().message, QStringLiteral("Only http and https links can be opened."));
        }
    }
}

// The opener answers false, yet the link still counts as opened. For files, the same answer is
// reported as an error (see AFileTheDesktopCannotOpenIsReported).
TEST(AttachmentLinks, TheDesktopsAnswerForALinkIsNotChecked)
{
    test::FakeOpener opener;
    opener.answer = false;
    EXPECT_TRUE(AttachmentService(opener).open(link(QStringLiteral("https://example.org"))).ok());
}

// Members are initialised in declaration order, so the opener exists before the service that is
// constructed from it.
struct FileAttachments : testing::Test {
    QTemporaryDir folder;
    test::FakeOpener opener;
    AttachmentService service{opener};

    // Returns the full path taken from the QFile. The file is closed when it goes out of scope, so
    // its content is written before any reference is made from it.
    QString write(const QString& name, const QByteArray& content = "draft")
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // A failed reference is recorded as a test failure, but an attachment with empty reference
    // bytes is still returned so the calling test can go on.
    ThreadAttachment attach(const QString& path)
    {
        auto reference = FileReference::create(path);
        EXPECT_TRUE(reference.ok()) << reference.error().message.toStdString();
        return FileAttachment{QUuid::createUuid(), QFileInfo(path).fileName(), reference.ok() ? *reference : QByteArray()};
    }
};

TEST_F(FileAttachments, OpensTheFileWithTheDefaultApplication)
{
    const QString path = write(QStringLiteral("report.txt"));
    ASSERT_TRUE(service.open(attach(path)).ok());
    // The opener must receive exactly one file URL, built from the same absolute path that was
    // written.
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
}

TEST_F(FileAttachments, AFileTheDesktopCannotOpenIsReported)
{
    // With a file attachment, the opener's false answer becomes couldNotOpen, unlike with a link.
    opener.answer = false;
    auto opened = service.open(attach(write(QStringLiteral("report.txt"))));
    ASSERT_FALSE(opened.ok());
    EXPECT_TRUE(AttachmentError::is(opened.error(), AttachmentError::Code::couldNotOpen));
    EXPECT_EQ(opened.error().message, QStringLiteral("The system could not open this attachment."));
}

// Each case changes a freshly attached file in a different way. Every change must make open fail
// as stale instead of opening whatever now sits at the path.
TEST_F(FileAttachments, AFileThatMovedOrWasReplacedIsNotOpened)
{
    struct Case {
        const char* what;
        std::function<void(const QString& path)> change;
    };
    // Made once, before the cases, for the move case and for the replace case that keeps its old
    // file there.
    QDir().mkpath(folder.filePath(QStringLiteral("elsewhere")));
    const Case cases[] = {
        {"renamed in its folder", [](const QString& p) { QFile::rename(p, p + QStringLiteral(".old")); }},
        {"moved to another folder",
         [this](const QString& p) { QFile::rename(p, folder.filePath(QStringLiteral("elsewhere/") + QFileInfo(p).fileName())); }},
        {"deleted", [](const QString& p) { QFile::remove(p); }},
        {"replaced by a new file of the same name", [this](const QString& p) {
             // Keep the old file alive elsewhere so the new one cannot reuse its inode.
             QFile::rename(p, folder.filePath(QStringLiteral("elsewhere/kept-") + QFileInfo(p).fileName()));
             // Recreates the original name with different content, as a new file.
             write(QFileInfo(p).fileName(), "someone else's file");
         }},
        {"saved over by renaming another file onto it", [this](const QString& p) {
             // Writes a new file, then swaps it over the attached path with POSIX rename.
             // QFile::rename refuses to replace an existing file, so it is not used here. The path
             // still exists afterwards but names a different file.
             const QString temporary = write(QStringLiteral("save-in-progress"), "new content");
             ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(p).constData());
         }},
    };
    // Numbers the files file-1.txt, file-2.txt and so on, so that no case touches another case's
    // file.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(QStringLiteral("file-%1.txt").arg(++n));
        const ThreadAttachment attachment = attach(path);
        // The reference was made before the change, so it still describes the original file.
        c.change(path);
        auto opened = service.open(attachment);
        ASSERT_FALSE(opened.ok());
        EXPECT_TRUE(AttachmentError::is(opened.error(), AttachmentError::Code::staleBookmark));
        EXPECT_EQ(opened.error().message, QStringLiteral("This file moved. Attach it again to restore access."));
    }
    // Across all five cases, nothing reached the opener.
    EXPECT_TRUE(opener.opened.isEmpty());
}

// A file renamed within its folder is still found at its new path, but it is flagged stale.
// Finding the file and judging it fresh are separate results, and open rejects the stale one.
TEST_F(FileAttachments, AFileRenamedInItsFolderIsFoundThereButStillStale)
{
    const QString path = write(QStringLiteral("notes.md"));
    auto reference = FileReference::create(path);
    ASSERT_TRUE(reference.ok());
    const QString renamed = folder.filePath(QStringLiteral("notes (final).md"));
    ASSERT_TRUE(QFile::rename(path, renamed));
    auto resolved = FileReference::resolve(*reference);
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved->path, renamed);
    EXPECT_TRUE(resolved->stale);

    // The untouched file resolves as it was.
    auto fresh = FileReference::resolve(*FileReference::create(renamed));
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh->path, renamed);
    EXPECT_FALSE(fresh->stale);
}

// The working directory is changed only around create and restored before any ASSERT that could
// end the test early, so later tests see the original directory.
TEST_F(FileAttachments, ARelativePathIsKeptAsAnAbsoluteOne)
{
    write(QStringLiteral("relative.txt"));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    auto reference = FileReference::create(QStringLiteral("./relative.txt"));
    QDir::setCurrent(saved);
    ASSERT_TRUE(reference.ok());
    auto resolved = FileReference::resolve(*reference);
    ASSERT_TRUE(resolved.ok());
    // The resolved path is the absolute path in the temporary folder, with the leading "./" gone.
    EXPECT_EQ(resolved->path, QDir(folder.path()).filePath(QStringLiteral("relative.txt")));
    EXPECT_FALSE(resolved->stale);
}

TEST_F(FileAttachments, AReferenceToAMissingFileCannotBeMade)
{
    // A reference can be made only to a file that exists when create is called.
    auto reference = FileReference::create(folder.filePath(QStringLiteral("missing.pdf")));
    ASSERT_FALSE(reference.ok());
    EXPECT_TRUE(AttachmentError::is(reference.error(), AttachmentError::Code::referenceNotCreated));
    // The message puts the file's base name in curly quotes and ends with the system's text for
    // the failure.
    EXPECT_EQ(reference.error().message, QStringLiteral("The file \u201Cmissing.pdf\u201D could not be attached: No such file or directory."));
}

// Every damaged reference must be rejected as referenceDamaged before anything is opened.
TEST_F(FileAttachments, DamagedReferencesFailWithoutOpeningAnything)
{
    const QString path = write(QStringLiteral("ok.txt"));
    // A good reference is a JSON object, so each variant below can change exactly one of its keys.
    QJsonObject good = QJsonDocument::fromJson(*FileReference::create(path)).object();
    // An undefined value removes the key; any other value inserts it or replaces the existing one.
    // The result is re-serialised as compact JSON.
    auto variant = [&good](const QString& key, const QJsonValue& value) {
        QJsonObject changed = good;
        if (value.isUndefined())
            changed.remove(key);
        else
            changed.insert(key, value);
        return QJsonDocument(changed).toJson(QJsonDocument::Compact);
    };
    // Covers empty bytes, binary bytes (the explicit length keeps the leading NUL bytes), a JSON
    // array instead of an object, and single fields with a wrong value or type or missing
    // altogether.
    const QByteArray damaged[] = {
        QByteArray(),
        QByteArray("\x00\x01\x02 not a reference", 20),
        QByteArray("[1,2,3]"),
        variant(QStringLiteral("kind"), QStringLiteral("something-else")),
        variant(QStringLiteral("version"), 2),
        variant(QStringLiteral("path"), QStringLiteral("relative/ok.txt")),
        variant(QStringLiteral("inode"), QJsonValue::Undefined),
        variant(QStringLiteral("device"), 12),
        variant(QStringLiteral("inode"), QStringLiteral("12abc")),
    };
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        // The attachment is built straight from the bytes, bypassing FileReference::create.
        auto opened = service.open(FileAttachment{QUuid::createUuid(), QStringLiteral("ok.txt"), bytes});
        ASSERT_FALSE(opened.ok());
        EXPECT_TRUE(AttachmentError::is(opened.error(), AttachmentError::Code::referenceDamaged));
    }
    // None of the damaged references reached the opener.
    EXPECT_TRUE(opener.opened.isEmpty());
}

} // namespace
} // namespace pw
