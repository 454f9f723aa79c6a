#include "CreatureBadge.h"

#include "views/theme/PocketwispTheme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace pw {

namespace {
constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 3;
} // namespace

CreatureBadge::CreatureBadge(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("creatureBadge"));
    setAlignment(Qt::AlignCenter);
    // A small bold caption. The desktop's interface fonts draw lining, tabular digits by
    // default, so counts keep their width as they change.
    QFont caption = font();
    caption.setPointSizeF(std::max(7.0, caption.pointSizeF() * 0.8));
    caption.setBold(true);
    setFont(caption);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));
    hide();
}

void CreatureBadge::setCount(qsizetype count)
{
    m_count = count;
    setText(QString::number(count));
    // The same words for one thread as for many.
    setAccessibleName(QStringLiteral("%1 active threads").arg(count));
    setVisible(count > 0);
    resize(sizeHint());
}

QSize CreatureBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int height = metrics.height() + 2 * verticalPadding;
    const int width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    // At least a circle, so one digit does not look squeezed.
    return {std::max(width, height), height};
}

void CreatureBadge::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, PocketwispTheme::accent.resolved());
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void CreatureBadge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        resize(sizeHint());
    QLabel::changeEvent(event);
}

} // namespace pw
