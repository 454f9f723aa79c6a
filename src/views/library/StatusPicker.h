#pragma once

#include "model/Thread.h"

#include <QList>
#include <QWidget>

class QToolButton;

namespace pw::library {

// The status switch: one segment per status, icon and label where the width allows,
// labels alone (shortened if need be) where it does not.
class StatusPicker : public QWidget {
    Q_OBJECT

public:
    explicit StatusPicker(QWidget* parent = nullptr);

    [[nodiscard]] ThreadStatus status() const { return m_status; }
    // Shows a status without reporting it as the user's choice.
    void setStatus(ThreadStatus status);
    [[nodiscard]] QToolButton* segment(ThreadStatus status) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user picked a status.
    void statusPicked(pw::ThreadStatus status);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitSegments();
    [[nodiscard]] int segmentsWidth(Qt::ToolButtonStyle style) const;

    ThreadStatus m_status = ThreadStatus::active;
    QList<QToolButton*> m_segments;
};

} // namespace pw::library
