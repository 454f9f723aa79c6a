#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace pw {

// A top-level panel or window holding one view that fills it. Closing it only hides it:
// the coordinator decides whether it is shown again or replaced.
class WindowHost : public QWidget {
    Q_OBJECT
public:
    explicit WindowHost(const QString& objectName, Qt::WindowFlags flags);

    // Takes the view; a previous one is deleted.
    void setContent(QWidget* view);
    [[nodiscard]] QWidget* content() const { return m_content; }

    // The window manager's decorations around the content, as last seen while shown.
    [[nodiscard]] QMargins frameMargins() const { return m_frameMargins; }
    // How the window was placed at its last showing, to place it again once its real
    // decorations are known.
    std::function<void()> placement;

Q_SIGNALS:
    void frameMarginsChanged(QMargins margins);

protected:
    bool event(QEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    QMargins m_frameMargins;
};

} // namespace pw
