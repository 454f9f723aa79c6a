/*
 * Builds a fixed-width, window-modal dialog that asks for the password of one backup request, with
 * its title, explanation and confirm label chosen by the request's mode. The confirm button starts
 * disabled, and each text change re-enables it only while isAcceptable passes. isAcceptable counts
 * grapheme clusters through QTextBoundaryFinder rather than UTF-16 units. Confirm checks the text
 * again, closes the dialog with accept and only then emits submitted. The finished signal empties
 * the field, whichever way the dialog closed.
 */
#include "BackupPasswordSheet.h"

#include "views/common/ProminentButton.h"
#include "views/common/TextStyles.h"
#include "views/common/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace pw {

namespace {

constexpr int sheetWidth = 440;
constexpr int padding = 22;
constexpr int spacing = 16;

struct SheetTexts {
    QString title;
    QString explanation;
    QString confirm;
};

// Any mode other than exportBackup gets the import texts, so importBackup shows "Unlock this
// backup" and an "Import" button.
SheetTexts textsFor(BackupRequest::Mode mode)
{
    if (mode == BackupRequest::Mode::exportBackup) {
        return {QStringLiteral("Protect your backup"),
                QStringLiteral("Pocketwisp encrypts the backup with this password. It is never stored."),
                QStringLiteral("Export")};
    }
    return {QStringLiteral("Unlock this backup"), QStringLiteral("Enter the password used when this backup was created."),
            QStringLiteral("Import")};
}

} // namespace

BackupPasswordSheet::BackupPasswordSheet(BackupRequest request, QWidget* parent)
    : QDialog(parent)
    , m_request(std::move(request))
{
    const SheetTexts texts = textsFor(m_request.mode);
    setObjectName(QStringLiteral("backupPasswordSheet"));
    setWindowTitle(texts.title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    auto* title = new QLabel(texts.title, this);
    title->setFont(textFont(TextStyle::title3, QFont::DemiBold));
    title->setWordWrap(true);
    auto* explanation = new ThemedLabel(texts.explanation, PocketwispTheme::secondaryInk, this);
    explanation->setFont(textFont(TextStyle::body));
    explanation->setWordWrap(true);

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("Backup password"));
    m_password->setAccessibleName(QStringLiteral("Backup password"));

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("passwordSheetCancelButton"));
    m_confirm = new ProminentButton(texts.confirm, this);
    m_confirm->setObjectName(QStringLiteral("passwordSheetConfirmButton"));
    // Disabled from the start because the field starts empty, which is below the minimum length.
    m_confirm->setEnabled(false);
    // Return in the field does nothing: neither button is the dialog's default.
    for (QPushButton* button : {cancel, m_confirm}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    layout->addWidget(title);
    layout->addWidget(explanation);
    layout->addWidget(m_password);
    layout->addLayout(buttons);

    // The enabled state follows every edit, so deleting back below the minimum disables the button
    // again.
    connect(m_password, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_confirm->setEnabled(isAcceptable(text)); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &BackupPasswordSheet::confirm);
    // Whichever way the sheet closes, the typed password goes with it.
    connect(this, &QDialog::finished, m_password, &QLineEdit::clear);
}

qsizetype BackupPasswordSheet::perceivedLength(const QString& text)
{
    // Counts the steps between boundaries until toNextBoundary returns -1. For "ab" it stops at 1,
    // then 2, then -1, which gives 2. An "e" plus a combining accent is a single step.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() != -1)
        ++count;
    return count;
}

bool BackupPasswordSheet::isAcceptable(const QString& password)
{
    // With minimumPasswordLength at 8, seven letters plus one space pass, but seven letters alone
    // fail.
    return perceivedLength(password) >= minimumPasswordLength;
}

void BackupPasswordSheet::confirm()
{
    // Copied before accept, because accept emits finished, and the finished connection clears the
    // field. Reading the field after accept would hand over an empty string.
    const QString password = m_password->text();
    // A confirm that reaches here with a short text does nothing, so submitted never carries a
    // password below the minimum.
    if (!isAcceptable(password))
        return;
    accept();
    Q_EMIT submitted(password);
}

} // namespace pw
