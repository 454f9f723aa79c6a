/*
 * Renders the pattern that a pattern_window process draws, compares and counts pixels with alpha
 * ignored, and starts such a process for screenshot tests. patternImage gives the expected
 * picture, and a real capture is checked against it with firstDifference. showPattern launches the
 * helper with the frame and mode as arguments, then waits for a "ready <window>" line before
 * returning. A PatternWindow owns the process and kills it when destroyed, including when
 * showPattern gives up on it.
 */
#include "PatternImage.h"

#include "support/Pattern.h"
#include "support/PrivateXServer.h"

namespace pw::test {

QImage patternImage(QSize size)
{
    // RGB32 stores one 32-bit QRgb per pixel, so each scanline can be written as a QRgb array; the
    // alpha byte is forced to ff.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xff000000u | pattern_pixel(x, y);
    }
    return image;
}

QString firstDifference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    // Both images are brought to RGB32 so PNG-decoded images in other formats can be read the same
    // way; size equality was checked first, so one pair of loop bounds fits both.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* le = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Only the low 24 bits count, so 0xff123456 and 0x00123456 are equal.
            if ((la[x] & 0xffffffu) != (le[x] & 0xffffffu))
                return QStringLiteral("pixel %1,%2 is #%3, expected #%4")
                    .arg(x).arg(y).arg(la[x] & 0xffffffu, 6, 16, QLatin1Char('0')).arg(le[x] & 0xffffffu, 6, 16, QLatin1Char('0'));
        }
    }
    // An empty QString means no difference; callers compare the result with QString().
    return {};
}

qsizetype countPixels(const QImage& image, QRgb colour)
{
    // The colour's alpha is masked away too, so an opaque constant such as 0xffff00ff matches.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qsizetype count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            count += (line[x] & 0xffffffu) == (colour & 0xffffffu) ? 1 : 0;
    }
    return count;
}

PatternWindow::~PatternWindow()
{
    // A default-constructed PatternWindow has no process, hence the null check; the wait of at
    // most 3000 ms keeps the helper from outliving the test.
    if (process && process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(3000);
    }
}

std::unique_ptr<PatternWindow> showPattern(const QByteArray& display, QRect frame, bool managed)
{
    auto result = std::make_unique<PatternWindow>();
    result->process = std::make_unique<QProcess>();
    // With an empty display the child inherits this process's environment unchanged.
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        result->process->setProcessEnvironment(env);
    }
    // Standard error goes straight to the test's output, while standard output stays readable for
    // the ready line.
    result->process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    result->process->start(QStringLiteral(PATTERN_WINDOW),
                           {QString::number(frame.x()), QString::number(frame.y()), QString::number(frame.width()),
                            QString::number(frame.height()), managed ? QStringLiteral("managed") : QStringLiteral("backdrop")});
    const QByteArray line = readLine(*result->process);
    // Returning null destroys result, and its destructor kills the helper.
    if (!line.startsWith("ready "))
        return nullptr;
    // mid(6) skips "ready "; an unparsable number gives 0.
    result->window = line.mid(6).toUInt();
    return result;
}

} // namespace pw::test
