#pragma once

#include "ScreenContent.h"
#include "model/Result.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>

namespace pw {

// The window system's view of the screen: what is on it, where the pointer is, and its pixels.
class ScreenReading {
public:
    virtual ~ScreenReading() = default;

    // Displays and on-screen windows. Fails when the displays cannot be listed.
    virtual Result<ShareableContent> shareableContent() = 0;
    // The pointer's position in the displays' space; nothing when it cannot be told.
    virtual std::optional<QPoint> pointerLocation() = 0;
    // A still image of an area of the desktop, one pixel per desktop unit, pointer not drawn.
    virtual Result<QImage> grab(const QRect& area) = 0;
};

} // namespace pw
