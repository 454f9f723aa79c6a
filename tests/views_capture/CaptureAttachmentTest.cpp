/*
 * Exercises the capture view's attachment controls: files from a replaceable picker, links from
 * the link sheet, and one screenshot from a fake source that answers from a queue. Each test
 * checks the chips shown left to right and the error line. Some tests also check the thread stored
 * once the hold button saves and the view asks to close. Helpers wait until a screenshot request
 * has been made and answered before checking, because capture results arrive asynchronously.
 */
#include "CaptureViewFixture.h"

#include "services/resume/FileReference.h"
#include "views/capture/AttachmentChip.h"
#include "views/capture/LinkSheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace pw::test {
namespace {

using namespace std::chrono_literals;

// Any screenshot failure shows this text, whatever message the error itself carried.
const QString screenshotMessage =
    QStringLiteral("Screenshot access is unavailable. Allow screen capture for Pocketwisp in your desktop settings.");

class CaptureAttachmentTest : public CaptureViewFixture {
protected:
    QTemporaryDir folder;

    // A write failure is only an EXPECT, so the test goes on and fails later on the attachment
    // checks.
    QString makeFile(const QString& name)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        return path;
    }

    // The chips as shown, in order.
    QList<AttachmentChip*> chips() const
    {
        QList<AttachmentChip*> shown;
        for (AttachmentChip* chip : view->findChildren<AttachmentChip*>()) {
            if (chip->isVisibleTo(view.get()))
                shown.append(chip);
        }
        // findChildren does not return layout order, so chips are sorted by x to get left-to-right
        // order.
        std::sort(shown.begin(), shown.end(), [](AttachmentChip* a, AttachmentChip* b) { return a->x() < b->x(); });
        return shown;
    }

    QStringList chipTitles() const
    {
        QStringList titles;
        for (AttachmentChip* chip : chips())
            titles << chip->title();
        return titles;
    }

    QPushButton* screenshotButton() const { return widget<QPushButton>(QStringLiteral("screenshotButton")); }

    // Waits until a new request has been made and the queued answer consumed, then spins briefly
    // so the view can apply the result.
    void takeScreenshot(Result<CapturedScreenshot> answer)
    {
        screenshots->answers.push_back(std::move(answer));
        const std::size_t before = screenshots->requestedProcesses.size();
        click(screenshotButton());
        ASSERT_TRUE(waitUntil([&] { return screenshots->requestedProcesses.size() > before && screenshots->answers.empty(); }));
        spinFor(20ms);
    }

    void saveAndWait()
    {
        // A note is filled in only when the test left it empty, so a test's own note is kept.
        if (note()->toPlainText().isEmpty())
            note()->setPlainText(QStringLiteral("Drafting the memo"));
        click(holdButton());
        // closeCalls reaching 1 marks the save as done and the view as having asked to close.
        ASSERT_TRUE(waitUntil([&] { return closeCalls == 1; }));
    }
};

TEST_F(CaptureAttachmentTest, FilesAreAttachedInOrderUntilTheFirstThatFails)
{
    ASSERT_TRUE(folder.isValid());
    const QString first = makeFile(QStringLiteral("first.txt"));
    const QString missing = QDir(folder.path()).filePath(QStringLiteral("missing.txt"));
    const QString third = makeFile(QStringLiteral("third.txt"));
    open();
    // The middle path does not exist, so attaching stops there and third.txt is never tried.
    view->setFilePicker([&](QWidget*) -> Result<QStringList> { return QStringList{first, missing, third}; });
    click(widget<QPushButton>(QStringLiteral("attachFileButton")));

    ASSERT_EQ(view->attachments().size(), 1);
    const FileAttachment* file = view->attachments().front().file();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->displayName, QStringLiteral("first.txt"));
    // The stored bookmark resolves back to the original path and is not stale.
    const auto resolved = FileReference::resolve(file->bookmark);
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved->path, first);
    EXPECT_FALSE(resolved->stale);
    // The shown error is the one FileReference::create gives for the missing path, with an "Error:
    // " prefix.
    EXPECT_EQ(shownError(), QStringLiteral("Error: ") + FileReference::create(missing).error().message);
    EXPECT_EQ(chipTitles(), QStringList{QStringLiteral("first.txt")});
}

TEST_F(CaptureAttachmentTest, PickerFailureAndCancelAttachNothing)
{
    open();
    // An empty list is a cancel: nothing is attached and no error is shown.
    view->setFilePicker([](QWidget*) -> Result<QStringList> { return QStringList{}; });
    click(widget<QPushButton>(QStringLiteral("attachFileButton")));
    EXPECT_TRUE(view->attachments().isEmpty());
    EXPECT_FALSE(shownError());

    view->setFilePicker([](QWidget*) -> Result<QStringList> {
        return Error{ErrorDomain::Platform, 1, QStringLiteral("The file picker could not open.")};
    });
    click(widget<QPushButton>(QStringLiteral("attachFileButton")));
    EXPECT_TRUE(view->attachments().isEmpty());
    EXPECT_EQ(shownError(), QStringLiteral("Error: The file picker could not open."));
}

TEST_F(CaptureAttachmentTest, RemovingAChipRemovesOnlyItsAttachment)
{
    ASSERT_TRUE(folder.isValid());
    const QStringList paths{makeFile(QStringLiteral("a.txt")), makeFile(QStringLiteral("b.txt")), makeFile(QStringLiteral("c.txt"))};
    open();
    view->setFilePicker([&](QWidget*) -> Result<QStringList> { return paths; });
    click(widget<QPushButton>(QStringLiteral("attachFileButton")));
    ASSERT_EQ(chipTitles(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
    EXPECT_TRUE(widget(QStringLiteral("chipScroller"))->isVisibleTo(view.get()));

    AttachmentChip* middle = chips().at(1);
    EXPECT_EQ(middle->removeButton()->accessibleName(), QStringLiteral("Remove b.txt"));
    // Only the middle chip goes, and the attachments list closes up so c.txt moves to index 1.
    click(middle->removeButton());
    EXPECT_EQ(chipTitles(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    ASSERT_EQ(view->attachments().size(), 2);
    EXPECT_EQ(view->attachments().at(1).displayName(), QStringLiteral("c.txt"));

    // chips() is read again after each removal, so index 0 takes a.txt first and then c.txt.
    click(chips().at(0)->removeButton());
    click(chips().at(0)->removeButton());
    EXPECT_TRUE(view->attachments().isEmpty());
    // With no chips left, the scroller that holds them is hidden.
    EXPECT_FALSE(widget(QStringLiteral("chipScroller"))->isVisibleTo(view.get()));
}

TEST_F(CaptureAttachmentTest, LinkSheetRefusesIncompleteLinksAndKeepsTheText)
{
    open();
    click(widget<QPushButton>(QStringLiteral("attachLinkButton")));
    LinkSheet* sheet = view->linkSheet();
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->width(), 420);
    auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("linkField"));
    auto* attach = sheet->findChild<QPushButton*>(QStringLiteral("linkAttachButton"));
    auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("linkCancelButton"));
    ASSERT_TRUE(field && attach && cancel);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Paste a complete web address"));

    // A bare host has no scheme and ftp is not http or https; both are refused with the sheet open
    // and the typed text kept.
    for (const QString& refused : {QStringLiteral("example.com"), QStringLiteral("ftp://example.com/file")}) {
        field->setText(refused);
        click(attach);
        EXPECT_EQ(shownError(), QStringLiteral("Error: Enter a complete http or https link.")) << refused.toStdString();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(field->text(), refused);
        EXPECT_TRUE(view->attachments().isEmpty());
    }

    click(cancel);
    EXPECT_FALSE(sheet->isVisible());
    click(widget<QPushButton>(QStringLiteral("attachLinkButton")));
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    // Cancel hides the sheet but keeps the text, so reopening shows the last refused link.
    EXPECT_EQ(field->text(), QStringLiteral("ftp://example.com/file"));

    // Upper-case HTTPS is accepted; the sheet closes, the field clears and the host becomes the
    // link's title.
    field->setText(QStringLiteral("HTTPS://Example.com/x"));
    click(attach);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_EQ(view->attachments().size(), 1);
    const LinkAttachment* link = view->attachments().front().link();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->title, QStringLiteral("example.com"));
    EXPECT_EQ(link->url.host(), QStringLiteral("example.com"));
    EXPECT_EQ(link->url.path(), QStringLiteral("/x"));
    EXPECT_EQ(chipTitles(), QStringList{QStringLiteral("example.com")});
}

TEST_F(CaptureAttachmentTest, AScreenshotFailureKeepsTheHeldOne)
{
    open();
    EXPECT_EQ(screenshotButton()->text(), QStringLiteral("Add Screen Screenshot\u2026"));
    takeScreenshot(CapturedScreenshot{QByteArray("first png"), QStringLiteral("Budget.ods \u2013 Text Editor")});
    // The request carries process 4242 here; the empty-context test below sends none.
    EXPECT_EQ(screenshots->requestedProcesses.back(), std::optional<std::int32_t>(4242));
    EXPECT_EQ(view->screenshotData(), QByteArray("first png"));
    EXPECT_EQ(screenshotButton()->text(), QStringLiteral("Replace Screen Screenshot\u2026"));
    EXPECT_EQ(chipTitles(), QStringList{QStringLiteral("Budget.ods \u2013 Text Editor")});
    EXPECT_FALSE(shownError());

    // A failed capture keeps the held image and its title and only shows the message.
    takeScreenshot(Error{ErrorDomain::Screenshot, 2, QStringLiteral("Some capture failure.")});
    EXPECT_EQ(shownError(), QStringLiteral("Error: ") + screenshotMessage);
    EXPECT_EQ(view->screenshotData(), QByteArray("first png"));
    EXPECT_EQ(view->screenshotTitle(), QStringLiteral("Budget.ods \u2013 Text Editor"));

    // A later success replaces the image and the single screenshot chip.
    takeScreenshot(CapturedScreenshot{QByteArray("second png"), QStringLiteral("Display 2")});
    EXPECT_EQ(view->screenshotData(), QByteArray("second png"));
    EXPECT_EQ(chipTitles(), QStringList{QStringLiteral("Display 2")});
}

TEST_F(CaptureAttachmentTest, TheScreenshotTitleBecomesTheWindowTitle)
{
    open();
    takeScreenshot(CapturedScreenshot{QByteArray("png"), QStringLiteral("Budget.ods \u2013 Text Editor")});
    saveAndWait();
    const Thread stored = onlyStoredThread();
    // The stored context takes the screenshot title as window title, and the application and
    // process from what the view was opened with.
    EXPECT_EQ(stored.context.windowTitle, QStringLiteral("Budget.ods \u2013 Text Editor"));
    EXPECT_EQ(stored.context.applicationName, QStringLiteral("Text Editor"));
    EXPECT_EQ(stored.context.processIdentifier, 4242);
    ASSERT_TRUE(stored.screenshotID);
    EXPECT_EQ(repository->screenshotFiles.value(*stored.screenshotID), QByteArray("png"));
}

TEST_F(CaptureAttachmentTest, RemovingTheScreenshotChipDropsOnlyTheImage)
{
    open(CapturedContext::empty());
    // Opened with an empty context, the capture is requested without a process.
    takeScreenshot(CapturedScreenshot{QByteArray("png"), QStringLiteral("Display")});
    EXPECT_EQ(screenshots->requestedProcesses.back(), std::nullopt);
    AttachmentChip* chip = view->findChild<AttachmentChip*>(QStringLiteral("screenshotChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->removeButton()->accessibleName(), QStringLiteral("Remove Display"));
    click(chip->removeButton());

    EXPECT_FALSE(view->screenshotData());
    EXPECT_TRUE(chips().isEmpty());
    EXPECT_EQ(screenshotButton()->text(), QStringLiteral("Add Screen Screenshot\u2026"));
    saveAndWait();
    const Thread stored = onlyStoredThread();
    EXPECT_FALSE(stored.screenshotID);
    EXPECT_TRUE(repository->screenshotFiles.isEmpty());
    // The title stays with the context.
    EXPECT_EQ(stored.context.windowTitle, QStringLiteral("Display"));
}

TEST_F(CaptureAttachmentTest, AttachmentsAreSavedInTheOrderAdded)
{
    ASSERT_TRUE(folder.isValid());
    const QString path = makeFile(QStringLiteral("notes.txt"));
    open();
    view->setFilePicker([&](QWidget*) -> Result<QStringList> { return QStringList{path}; });
    view->openLinkSheet();
    view->linkSheet()->field()->setText(QStringLiteral("https://example.com/a"));
    click(view->linkSheet()->findChild<QPushButton*>(QStringLiteral("linkAttachButton")));
    click(widget<QPushButton>(QStringLiteral("attachFileButton")));
    takeScreenshot(CapturedScreenshot{QByteArray("png"), QStringLiteral("Display")});
    // Chips follow the order added: link, then file, then screenshot.
    EXPECT_EQ(chipTitles(), (QStringList{QStringLiteral("example.com"), QStringLiteral("notes.txt"), QStringLiteral("Display")}));

    saveAndWait();
    const Thread stored = onlyStoredThread();
    // The screenshot is stored through screenshotID, not in attachments, so only the link and the
    // file are counted.
    ASSERT_EQ(stored.attachments.size(), 2);
    EXPECT_EQ(stored.attachments, view ? view->attachments() : stored.attachments);
    EXPECT_NE(stored.attachments.at(0).link(), nullptr);
    EXPECT_NE(stored.attachments.at(1).file(), nullptr);
}

} // namespace
} // namespace pw::test
