/*
 * Builds a window-modal dialog with a title, an explanation, one line edit and Cancel and Attach
 * buttons. Attach only emits attachRequested with the field's current text; the sheet itself
 * neither closes nor clears on Attach. The signal's receiver can read text() and call clearText().
 * Cancel only rejects.
 */
#include "LinkSheet.h"

#include "views/common/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pw {

LinkSheet::LinkSheet(QWidget* parent)
    : QDialog(parent)
    , m_field(new QLineEdit(this))
    , m_attach(new QPushButton(QStringLiteral("Attach"), this))
{
    setObjectName(QStringLiteral("linkSheet"));
    setWindowTitle(QStringLiteral("Attach a web link"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(420);

    auto* title = new QLabel(QStringLiteral("Attach a web link"), this);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    // The title is 20 percent larger than the inherited font, so 10 points becomes 12.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);

    auto* explanation = new ThemedLabel(
        QStringLiteral("Pocketwisp stores the link locally. It opens only when you explicitly resume it."),
        PocketwispTheme::secondaryInk, this);
    explanation->setWordWrap(true);

    m_field->setObjectName(QStringLiteral("linkField"));
    m_field->setPlaceholderText(QStringLiteral("Paste a complete web address"));
    m_field->setAccessibleName(QStringLiteral("Web link"));

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("linkCancelButton"));
    // Cancel must not become the default button when it takes focus, so Return keeps pressing
    // Attach, which is set as the default below.
    cancel->setAutoDefault(false);
    m_attach->setObjectName(QStringLiteral("linkAttachButton"));
    m_attach->setDefault(true);

    // Closing keeps the typed text: the sheet is reused the next time it opens.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The raw text is sent as typed, with no check, and may be empty; the receiver decides whether
    // it is a usable link.
    connect(m_attach, &QPushButton::clicked, this, [this] { Q_EMIT attachRequested(m_field->text()); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_attach);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(explanation);
    layout->addWidget(m_field);
    layout->addLayout(buttons);
}

QString LinkSheet::text() const
{
    return m_field->text();
}

void LinkSheet::clearText()
{
    m_field->clear();
}

} // namespace pw
