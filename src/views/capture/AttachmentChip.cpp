/*
 * Builds one chip of the capture panel's attachment row: a symbol, a title cut to fit, and a
 * remove button whose click is forwarded as removeRequested. The chip does not follow appearance
 * changes by itself; its owner calls applyTheme to redraw the border in the current theme colour.
 */
#include "AttachmentChip.h"

#include "views/common/SymbolGlyph.h"
#include "views/theme/PocketwispTheme.h"
#include "views/theme/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace pw {

namespace {
constexpr int iconSize = 14;
constexpr int maximumTitleWidth = 180;
} // namespace

AttachmentChip::AttachmentChip(const QString& iconName, const QString& title, QWidget* parent)
    : QFrame(parent)
    , m_title(title)
    , m_titleLabel(new QLabel(this))
    , m_remove(new QToolButton(this))
{
    setObjectName(QStringLiteral("attachmentChip"));
    setAccessibleName(title);
    // Fixed size keeps each chip at its own width in the scrolling row instead of stretching.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* icon = new SymbolGlyph(iconName, std::nullopt, iconSize, this);

    // One line: long names are cut short with an ellipsis, the full name stays in the tip.
    m_titleLabel->setText(fontMetrics().elidedText(title, Qt::ElideMiddle, maximumTitleWidth));
    m_titleLabel->setToolTip(title);

    m_remove->setObjectName(QStringLiteral("removeChipButton"));
    m_remove->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill")));
    m_remove->setText(QStringLiteral("\u2715"));
    m_remove->setAutoRaise(true);
    m_remove->setAccessibleName(QStringLiteral("Remove ") + title);
    m_remove->setToolTip(QStringLiteral("Remove ") + title);
    m_remove->setCursor(Qt::PointingHandCursor);
    connect(m_remove, &QToolButton::clicked, this, &AttachmentChip::removeRequested);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 3, 3);
    layout->setSpacing(6);
    layout->addWidget(icon);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_remove);

    applyTheme();
}

void AttachmentChip::applyTheme()
{
    // Qt style sheets write a namespaced class as pw--AttachmentChip. This type selector keeps the
    // border off the child label and button, which are not chips.
    setStyleSheet(QStringLiteral("pw--AttachmentChip { border: 1px solid %1; border-radius: 12px; }")
                      .arg(PocketwispTheme::border.resolved().name()));
}

} // namespace pw
