/*
 * Puts a symbol before a selectable text label and sizes the symbol to the text font's line
 * height. The pixmap is rebuilt whenever the appearance, palette, theme or text font changes, so
 * the symbol's colour and size keep up.
 */
#include "IconLabel.h"

#include "views/theme/SymbolIcons.h"

#include <QEvent>
#include <QHBoxLayout>

namespace pw::library {

IconLabel::IconLabel(const QString& iconName, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_iconName(iconName)
    , m_icon(new QLabel(this))
    , m_text(new ThemedLabel(text, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 1);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAccessibleName(text);
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, &IconLabel::refreshIcon);
    refreshIcon();
}

void IconLabel::setTextFont(const QFont& font)
{
    m_text->setFont(font);
    refreshIcon();
}

void IconLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        refreshIcon();
}

void IconLabel::refreshIcon()
{
    const int side = QFontMetrics(m_text->font()).height();
    const QIcon icon = symbolIcon(m_iconName);
    // The pixmap is rendered at the device pixel ratio so it stays sharp on high-density screens.
    // An unknown symbol hides the icon label, and a hidden widget takes no space in the row.
    m_icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(QSize(side, side), devicePixelRatioF()));
    m_icon->setVisible(!icon.isNull());
}

} // namespace pw::library
