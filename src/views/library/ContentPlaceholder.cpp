#include "ContentPlaceholder.h"

#include "TextStyle.h"
#include "views/theme/Appearance.h"
#include "views/theme/SymbolIcons.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace pw::library {

namespace {
constexpr int iconSide = 44;
} // namespace

ContentPlaceholder::ContentPlaceholder(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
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
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, &ContentPlaceholder::refreshIcon);
}

void ContentPlaceholder::present(const QString& iconName, const QString& title)
{
    m_iconName = iconName;
    m_title->setText(title);
    setAccessibleName(title);
    refreshIcon();
}

QString ContentPlaceholder::title() const
{
    return m_title->text();
}

void ContentPlaceholder::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        refreshIcon();
}

void ContentPlaceholder::refreshIcon()
{
    const QIcon icon = symbolIcon(m_iconName);
    m_icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(QSize(iconSide, iconSide), devicePixelRatioF()));
    m_icon->setVisible(!icon.isNull());
}

} // namespace pw::library
