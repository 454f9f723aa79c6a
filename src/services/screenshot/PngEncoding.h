#pragma once

#include <QByteArray>
#include <QImage>

namespace pw {

// Qt's PNG writer maps compression 0-100 onto zlib levels 0-9 (level = value * 9 / 91);
// 15 is level 1. Higher levels cost several times the time on a busy 2560x1440 screen for
// files barely smaller; level 0 stores the raw pixels (11 MB).
inline constexpr int screenshotPngCompression = 15;

// PNG bytes of an image with no extra metadata; empty when encoding fails.
QByteArray encodePng(const QImage& image, int compression = screenshotPngCompression);

} // namespace pw
