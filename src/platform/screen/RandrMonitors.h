#pragma once

#include "platform/x11/Xcb.h"
#include "services/screenshot/ScreenContent.h"

namespace pw::x11 {

// The active RandR monitors in the server's order, each with its name and its rectangle of
// the root window. Fails when the server has no RandR 1.5 (monitors came with 1.5).
Result<QList<ScreenDisplay>> randrMonitors(Connection& connection);

} // namespace pw::x11
