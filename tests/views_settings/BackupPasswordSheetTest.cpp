/*
 * Tests the password sheet used for backup export and import. The confirm button follows a length
 * rule counted in perceived characters rather than code units, and the static isAcceptable must
 * agree with it. Return does not submit. Confirming hides the sheet before emitting submitted with
 * the password exactly as typed, then clears the field. Cancel and Escape close the sheet without
 * emitting. Texts, echo mode and modality follow the request mode. The fixture opens an export
 * sheet and spies on submitted from construction onward.
 */
#include "views/settings/BackupPasswordSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pw {
namespace {

BackupRequest requestFor(BackupRequest::Mode mode)
{
    // Only the mode varies between requests; the id is new on every call and the path is fixed.
    return BackupRequest{QUuid::createUuid(), mode, QStringLiteral("/tmp/x.pocketwispbackup")};
}

class PasswordSheet : public ::testing::Test {
protected:
    // Members initialize in declaration order, so the sheet exists before the child lookups and
    // the signal spy below read from it.
    BackupPasswordSheet sheet{requestFor(BackupRequest::Mode::exportBackup)};
    QLineEdit* field = sheet.findChild<QLineEdit*>(QStringLiteral("passwordField"));
    QPushButton* confirm = sheet.findChild<QPushButton*>(QStringLiteral("passwordSheetConfirmButton"));
    QPushButton* cancel = sheet.findChild<QPushButton*>(QStringLiteral("passwordSheetCancelButton"));
    QSignalSpy submitted{&sheet, &BackupPasswordSheet::submitted};

    void SetUp() override
    {
        ASSERT_NE(field, nullptr);
        ASSERT_NE(confirm, nullptr);
        ASSERT_NE(cancel, nullptr);
        // The sheet is opened and exposed before each test, so key clicks reach the field and
        // visibility checks after closing mean something.
        sheet.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    }
};

TEST_F(PasswordSheet, confirmNeedsEightPerceivedCharactersAsTyped)
{
    const QString combiningE = QStringLiteral("e\u0301");   // one character, two code units
    const QString thumbsUp = QStringLiteral("\U0001F44D");   // one character, a surrogate pair
    struct Case {
        const char* why;
        QString password;
        bool enabled;
    };
    // The boundary is eight: seven of anything fails and eight passes. Spaces count and are not
    // trimmed. A combining accent or a surrogate pair counts as one character, so seven accented
    // letters (fourteen code units) still fail.
    const Case cases[] = {
        {"empty", QString(), false},
        {"seven letters", QStringLiteral("abcdefg"), false},
        {"eight letters", QStringLiteral("abcdefgh"), true},
        {"eight spaces are not trimmed", QStringLiteral("        "), true},
        {"seven letters padded by a space", QStringLiteral(" abcdefg"), true},
        {"seven accented letters, fourteen code units", combiningE.repeated(7), false},
        {"eight accented letters", combiningE.repeated(8), true},
        {"seven emoji, fourteen code units", thumbsUp.repeated(7), false},
        {"eight emoji", thumbsUp.repeated(8), true},
    };
    for (const Case& c : cases) {
        // Each case is checked through the live button after setText and through isAcceptable, so
        // the two must give the same answer.
        field->setText(c.password);
        EXPECT_EQ(confirm->isEnabled(), c.enabled) << c.why;
        EXPECT_EQ(BackupPasswordSheet::isAcceptable(c.password), c.enabled) << c.why;
    }
}

TEST_F(PasswordSheet, typingTheEighthCharacterEnablesTheConfirmButton)
{
    // Real key events, not setText: the button turns on at the eighth keystroke and off again
    // after a backspace.
    QTest::keyClicks(field, QStringLiteral("1234567"));
    EXPECT_FALSE(confirm->isEnabled());
    QTest::keyClick(field, Qt::Key_8);
    EXPECT_TRUE(confirm->isEnabled());
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(confirm->isEnabled());
}

TEST_F(PasswordSheet, returnInTheFieldSubmitsNothing)
{
    field->setText(QStringLiteral("long enough"));
    // Both Return and Enter are tried; the sheet stays open and nothing is emitted.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(field, key);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(submitted.count(), 0);
}

TEST_F(PasswordSheet, confirmClosesFirstThenHandsOverThePasswordOnce)
{
    bool closedWhenSubmitted = false;
    // This handler records whether the sheet was already hidden at the moment submitted fired,
    // which proves that closing comes before handing over the password.
    QObject::connect(&sheet, &BackupPasswordSheet::submitted, &sheet,
                     [&] { closedWhenSubmitted = !sheet.isVisible(); });
    // The leading, trailing and inner spaces must reach submitted unchanged.
    field->setText(QStringLiteral("  spaced password "));
    confirm->click();
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted.at(0).at(0).toString(), QStringLiteral("  spaced password "));
    EXPECT_TRUE(closedWhenSubmitted);
    // Confirming accepts the dialog, as opposed to the rejection that Cancel gives.
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // Nothing of the password stays behind in the closed sheet.
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(PasswordSheet, cancelAndEscapeCloseWithoutSubmitting)
{
    field->setText(QStringLiteral("long enough"));
    cancel->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(field->text().isEmpty());

    // The same sheet is reopened to try Escape; the fixture's spy counts both closes, so zero
    // means neither one submitted.
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    field->setText(QStringLiteral("long enough"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(submitted.count(), 0);
}

TEST(PasswordSheetTexts, followTheRequestMode)
{
    struct Case {
        BackupRequest::Mode mode;
        const char* title;
        const char* explanation;
        const char* confirm;
    };
    // One row per request mode, giving the title, explanation and confirm label each mode must
    // show.
    const Case cases[] = {
        {BackupRequest::Mode::exportBackup, "Protect your backup",
         "Pocketwisp encrypts the backup with this password. It is never stored.", "Export"},
        {BackupRequest::Mode::importBackup, "Unlock this backup",
         "Enter the password used when this backup was created.", "Import"},
    };
    for (const Case& c : cases) {
        BackupPasswordSheet sheet(requestFor(c.mode));
        QStringList labels;
        // Label texts are collected from all children, so the test does not depend on the labels'
        // object names.
        for (const QLabel* label : sheet.findChildren<QLabel*>())
            labels.append(label->text());
        EXPECT_TRUE(labels.contains(QLatin1String(c.title))) << c.title;
        EXPECT_TRUE(labels.contains(QLatin1String(c.explanation))) << c.title;
        EXPECT_EQ(sheet.findChild<QPushButton*>(QStringLiteral("passwordSheetConfirmButton"))->text(),
                  QLatin1String(c.confirm));
        EXPECT_EQ(sheet.findChild<QPushButton*>(QStringLiteral("passwordSheetCancelButton"))->text(),
                  QStringLiteral("Cancel"));
        const auto* field = sheet.findChild<QLineEdit*>(QStringLiteral("passwordField"));
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_EQ(field->placeholderText(), QStringLiteral("Backup password"));
        // The sheet is window-modal, which blocks only its parent window.
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    }
}

} // namespace
} // namespace pw
