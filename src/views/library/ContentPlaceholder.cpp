/*
 * Centres a symbol above a wrapped title between two stretches; present() swaps both at once.
 */
#include "ContentPlaceholder.h"

#include "views/common/SymbolGlyph.h"
#include "views/common/TextStyles.h"
#include "views/theme/SymbolIcons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pw::library {

namespace {
constexpr int iconSide = 44;
} // namespace

ContentPlaceholder::ContentPlaceholder(QWidget* parent)
    : QWidget(parent)
    , m_icon(new SymbolGlyph({}, std::nullopt, iconSide, this))
    , m_title(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->setSpacing(10);
    m_title->setFont(textFont(TextStyle::title3, QFont::Bold));
    m_title->setForegroundRole(QPalette::PlaceholderText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    // Stays hidden until present() names a symbol that exists.
    m_icon->hide();
}

void ContentPlaceholder::present(const QString& iconName, const QString& title)
{
    m_icon->setSymbol(iconName);
    // An unknown name hides the symbol and leaves the title alone in the middle; the accessible
    // name follows the title.
    m_icon->setVisible(hasSymbolIcon(iconName));
    m_title->setText(title);
    setAccessibleName(title);
}

QString ContentPlaceholder::title() const
{
    return m_title->text();
}

const QString& ContentPlaceholder::iconName() const
{
    return m_icon->symbol();
}

} // namespace pw::library
