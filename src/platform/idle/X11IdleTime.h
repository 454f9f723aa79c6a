#pragma once

#include "IdleTimeReading.h"
#include "platform/x11/Xcb.h"

#include <memory>

namespace pw {

// Idle time from the X server's MIT-SCREEN-SAVER extension, which counts from the last
// input event of any client on the display. Connects on first use and after a lost connection.
class X11IdleTime final : public IdleTimeReading {
public:
    // An empty name means $DISPLAY.
    explicit X11IdleTime(QByteArray displayName = {});

    Result<double> secondsSinceLastInput() override;

private:
    QByteArray m_displayName;
    std::shared_ptr<x11::Connection> m_connection;
};

} // namespace pw
