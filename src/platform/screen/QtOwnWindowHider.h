#pragma once

#include "services/screenshot/OwnWindowHiding.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>

namespace pw {

// Hides the program's visible top-level widgets for a screen picture and shows them again.
// On X11 it waits until the window manager has taken each window's frame off the screen,
// then gives the windows that were underneath a moment to repaint.
class QtOwnWindowHider final : public OwnWindowHiding {
public:
    explicit QtOwnWindowHider(std::chrono::milliseconds repaintDelay = std::chrono::milliseconds(100),
                              std::chrono::milliseconds unmapTimeout = std::chrono::milliseconds(1000));

    QCoro::Task<> hideOwnWindows() override;
    void showOwnWindows() override;

private:
    std::chrono::milliseconds m_repaintDelay;
    std::chrono::milliseconds m_unmapTimeout;
    QList<QPointer<QWidget>> m_hidden;
    QPointer<QWidget> m_active;
};

} // namespace pw
