#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>

#include <memory>

namespace pw::test {

// What pattern_window shows in a window of this size.
QImage patternImage(QSize size);

// Where two images first differ, or an empty text when they are equal.
QString firstDifference(const QImage& actual, const QImage& expected);

// Number of pixels of exactly this colour.
qsizetype countPixels(const QImage& image, QRgb colour);

// A pattern_window process on the given display (the shared session's when empty), started
// and ready, or nothing: a managed window, or else a backdrop below every other window.
// Killed with the object.
struct PatternWindow {
    std::unique_ptr<QProcess> process;
    quint32 window = 0;

    [[nodiscard]] std::int32_t pid() const { return static_cast<std::int32_t>(process->processId()); }
    ~PatternWindow();
};
std::unique_ptr<PatternWindow> showPattern(const QByteArray& display, QRect frame, bool managed);

} // namespace pw::test
