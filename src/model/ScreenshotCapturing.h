#pragma once

#include "Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>

namespace pw {

struct CapturedScreenshot {
    QByteArray data;   // PNG
    QString title;
};

class ScreenshotCapturing {
public:
    virtual ~ScreenshotCapturing() = default;
    // The display that best shows the given process (or a sensible default without one).
    virtual QCoro::Task<Result<CapturedScreenshot>> captureActiveDisplay(std::optional<std::int32_t> processID) = 0;
};

} // namespace pw
