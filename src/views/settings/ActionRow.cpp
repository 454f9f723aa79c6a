/*
 * Places its buttons by hand in reading order and wraps to further lines when the width runs out.
 * The trailing button is pushed to the right edge of whatever line it lands on. place() computes
 * the rectangles for a given width and is shared by heightForWidth and arrange. That way the
 * reported height matches the geometry applied on resize or on a child's layout request.
 */
#include "ActionRow.h"

#include <QEvent>

#include <algorithm>

namespace pw::settings {

ActionRow::ActionRow(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on the width, since a narrower row wraps its buttons onto more lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ActionRow::addLeading(QWidget* button)
{
    // The row positions only the widgets it holds, so each button is reparented to it.
    button->setParent(this);
    m_leading.append(button);
    updateGeometry();
}

void ActionRow::setTrailing(QWidget* button)
{
    button->setParent(this);
    m_trailing = button;
    updateGeometry();
}

ActionRow::Placement ActionRow::place(int width) const
{
    Placement placement;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    auto put = [&](QSize size) {
        // Wraps only when the line already holds a button, so a button wider than the row still
        // gets a line of its own. At width 200 with buttons 120 and 100 wide, the second would end
        // past 200, so it moves to x 0, one line height plus spacing lower.
        if (x > 0 && x + size.width() > width) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        const QRect rect(QPoint(x, y), size);
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
        return rect;
    };
    for (const QWidget* button : m_leading)
        placement.leading.append(put(button->sizeHint()));
    if (m_trailing) {
        QRect rect = put(m_trailing->sizeHint());
        // Moves the button's right edge to the row's last pixel, unless it already reaches past
        // it.
        rect.moveRight(std::max(width - 1, rect.right()));
        placement.trailing = rect;
    }
    placement.height = y + lineHeight;
    return placement;
}

QSize ActionRow::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QWidget* button : m_leading) {
        width += button->sizeHint().width() + spacing;
        height = std::max(height, button->sizeHint().height());
    }
    if (m_trailing) {
        // In the preferred one-line width the trailing button is set apart by twice the spacing.
        width += 2 * spacing + m_trailing->sizeHint().width();
        height = std::max(height, m_trailing->sizeHint().height());
    }
    return {width, height};
}

QSize ActionRow::minimumSizeHint() const
{
    int width = 0;
    for (const QWidget* button : m_leading)
        width = std::max(width, button->sizeHint().width());
    if (m_trailing)
        width = std::max(width, m_trailing->sizeHint().width());
    // The narrowest width that fits the widest button, with the height place() gives at that
    // width.
    return {width, heightForWidth(width)};
}

int ActionRow::heightForWidth(int width) const
{
    return place(width).height;
}

void ActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

bool ActionRow::event(QEvent* event)
{
    // A button's text or font changed: its line may change too.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void ActionRow::arrange()
{
    const Placement placement = place(width());
    for (qsizetype i = 0; i < m_leading.size(); ++i)
        m_leading.at(i)->setGeometry(placement.leading.at(i));
    if (m_trailing)
        m_trailing->setGeometry(placement.trailing);
}

} // namespace pw::settings
