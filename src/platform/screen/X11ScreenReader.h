#pragma once

#include "platform/x11/Xcb.h"
#include "services/screenshot/ScreenReading.h"

#include <memory>

namespace pw {

// The screen of an X display: RandR monitors, client windows, the pointer and root pixels.
// Connects on first use and again after the connection broke, so a display that was
// missing at start-up works once it is there.
class X11ScreenReader final : public ScreenReading {
public:
    // An empty name means $DISPLAY.
    explicit X11ScreenReader(QByteArray displayName = {});

    Result<ShareableContent> shareableContent() override;
    std::optional<QPoint> pointerLocation() override;
    Result<QImage> grab(const QRect& area) override;

private:
    Result<x11::Connection*> connection();

    QByteArray m_displayName;
    std::shared_ptr<x11::Connection> m_connection;
};

} // namespace pw
