#pragma once

#include "platform/x11/Xcb.h"

#include <QImage>
#include <QRect>

namespace pw::x11 {

// The pixels of an area of the root window as shown on screen (the pointer is not part of
// them), as an RGB32 image of exactly the area's size. Fails when the area is not wholly on
// the screen or the server's pixel layout is not 32-bit true colour.
Result<QImage> rootImage(Connection& connection, const QRect& area);

} // namespace pw::x11
