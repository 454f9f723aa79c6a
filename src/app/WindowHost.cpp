/*
 * Fills a top-level widget with a single view through a zero-margin layout, and watches the window
 * manager's decorations by comparing frame and client geometry on moves, resizes and shows,
 * signalling only when the margins change.
 */
#include "WindowHost.h"

#include <QEvent>
#include <QVBoxLayout>

namespace pw {

WindowHost::WindowHost(const QString& objectName, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), m_layout(new QVBoxLayout(this))
{
    setObjectName(objectName);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void WindowHost::setContent(QWidget* view)
{
    // The old view is taken out of the layout and deleted before the new one goes in; a null view
    // leaves the window empty.
    if (m_content) {
        m_layout->removeWidget(m_content);
        delete m_content.data();
    }
    m_content = view;
    if (view)
        m_layout->addWidget(view);
}

bool WindowHost::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Decorations arrive after the window is mapped, with a move or resize of its frame.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
        && isVisible()) {
        const QRect frame = frameGeometry();
        const QRect client = geometry();
        // For example, a frame at left 100, top 70 around a client at left 104, top 100 gives left
        // 4 and top 30.
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                               frame.bottom() - client.bottom());
        if (margins != m_frameMargins) {
            m_frameMargins = margins;
            Q_EMIT frameMarginsChanged(margins);
        }
    }
    return handled;
}

} // namespace pw
