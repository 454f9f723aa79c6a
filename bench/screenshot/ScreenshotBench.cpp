// Time of a full-display screenshot of a 2560x1440 monitor: the X grab, the PNG encoding,
// and the whole capture through the service. Starts an Xvfb of its own with that screen
// and covers it with a busy picture (text, gradients, a photo-like area), or with the
// variant named on the command line: `screenshot_bench [ui|flat|noise] [iterations]`.
#include "platform/screen/QtOwnWindowHider.h"
#include "platform/screen/X11ScreenReader.h"
#include "platform/x11/Xcb.h"
#include "services/screenshot/PngEncoding.h"
#include "services/screenshot/ScreenshotCaptureService.h"

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// The same size is used for the picture, the Xvfb screen argument (24-bit depth) and the covering
// window.
constexpr int screenWidth = 2560;
constexpr int screenHeight = 1440;

// "flat" gives one colour and "noise" gives random pixels; any other kind, including the default
// "ui", draws the busy desktop. The fixed seed makes the noise and the text numbers the same on
// every run.
QImage desktopPicture(const QString& kind)
{
    QImage image(screenWidth, screenHeight, QImage::Format_RGB32);
    if (kind == QLatin1String("flat")) {
        image.fill(QColor(0x3c, 0x6e, 0x9a));
        return image;
    }
    QRandomGenerator random(2001);
    if (kind == QLatin1String("noise")) {
        for (int y = 0; y < screenHeight; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < screenWidth; ++x)
                line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
        return image;
    }
    // Windows of text over a wallpaper gradient, and a photo-like area with fine detail.
    QPainter painter(&image);
    QLinearGradient wallpaper(0, 0, screenWidth, screenHeight);
    wallpaper.setColorAt(0, QColor(0x1d, 0x3b, 0x5a));
    wallpaper.setColorAt(1, QColor(0x8a, 0x4f, 0x7d));
    painter.fillRect(image.rect(), wallpaper);
    QFont font;
    font.setPixelSize(14);
    painter.setFont(font);
    const QRect windows[] = {QRect(60, 60, 1200, 1300), QRect(1320, 60, 1180, 640)};
    for (const QRect& window : windows) {
        painter.fillRect(window, Qt::white);
        painter.fillRect(window.x(), window.y(), window.width(), 28, QColor(0xe8, 0xe8, 0xe8));
        painter.setPen(QColor(0x20, 0x20, 0x20));
        // Text lines every 19 px, starting 50 px below the window top and stopping 10 px above its
        // bottom edge; each line carries its y and a random number so that no two lines are alike.
        for (int y = window.y() + 50; y < window.bottom() - 10; y += 19) {
            painter.drawText(window.x() + 16, y,
                             QStringLiteral("%1  The quick brown fox jumps over the lazy dog; resume point %2, next: review")
                                 .arg(y).arg(random.bounded(100000)));
        }
    }
    // The painter must be finished before the pixels are written directly through scanLine below.
    painter.end();
    const QRect photo(1320, 760, 1180, 620);
    for (int y = photo.top(); y <= photo.bottom(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = photo.left(); x <= photo.right(); ++x) {
            // A diagonal pattern XORed with a random jitter of 0 to 23. For x=1320 and y=760,
            // 1320*3 + 760*5 = 7760, and 7760 & 0xff = 80, before the jitter.
            const int shade = ((x * 3 + y * 5) & 0xff) ^ int(random.bounded(24));
            line[x] = qRgb(shade, (shade + y) & 0xff, (x ^ y) & 0xff);
        }
    }
    return image;
}

// An override-redirect window showing the picture over the whole screen.
bool showPicture(pw::x11::Connection& connection, const QImage& picture)
{
    xcb_connection_t* c = connection.get();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // The picture is uploaded once into a server-side pixmap of root depth, which then becomes the
    // window background.
    xcb_create_pixmap(c, connection.screen()->root_depth, pixmap, connection.root(), screenWidth, screenHeight);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Bands of 64 rows: 22 full bands cover rows 0 to 1407, and the last band has 1440 - 1408 = 32
    // rows. The byte count assumes 4 bytes per pixel, as in Format_RGB32.
    for (int top = 0; top < screenHeight; top += 64) {
        const int rows = std::min(64, screenHeight - top);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, screenWidth, static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(top), 0, connection.screen()->root_depth,
                      static_cast<std::uint32_t>(screenWidth * rows * 4), picture.constScanLine(top));
    }
    const xcb_window_t window = xcb_generate_id(c);
    // The values follow the order of the mask bits: the background pixmap (bit 0) comes before
    // override-redirect = 1 (bit 9), which keeps a window manager from managing the window.
    const std::uint32_t values[] = {pixmap, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection.root(), 0, 0, screenWidth, screenHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, connection.screen()->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    // A GetInputFocus round trip returns only after the server has handled every earlier request,
    // so hasError then covers them all. XcbPtr frees the reply.
    pw::x11::XcbPtr<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return !connection.hasError();
}

struct Figures {
    double median, min, max;
};

// Times each call in milliseconds, then sorts. The median is times[size/2], the upper middle for
// an even count; with 15 runs it is the 8th smallest. The caller must pass at least one iteration.
template <typename Work>
Figures measure(int iterations, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < iterations; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// A negative byte count leaves out the size column.
void report(const char* what, const Figures& f, qint64 bytes = -1)
{
    std::printf("%-38s median %7.1f ms  min %7.1f  max %7.1f", what, f.median, f.min, f.max);
    if (bytes >= 0)
        std::printf("  %8.2f MB", bytes / 1e6);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");   // this process shows no windows
    QApplication app(argc, argv);
    const QString kind = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("ui");
    // A non-numeric argument makes atoi return 0, which is raised to 1.
    const int iterations = argc > 2 ? std::max(1, atoi(argv[2])) : 15;

    QTemporaryDir dir;
    const QString numberFile = dir.filePath(QStringLiteral("display"));
    QProcess xvfb;
    // The shell gets the number file as $0 and the Xvfb arguments as "$@". It opens fd 3 on that
    // file and execs Xvfb, which with -displayfd 3 picks a free display and writes its number and
    // a newline there once it is ready.
    xvfb.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec Xvfb \"$@\" 3>\"$0\" 2>/dev/null"), numberFile,
                                      QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"),
                                      QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screenWidth).arg(screenHeight),
                                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray display;
    const QDeadlineTimer deadline(20000);
    // The file is polled every 20 ms for up to 20 s, and read only once it ends in a newline so a
    // half-written number is never taken; "5\n" becomes ":5".
    while (display.isEmpty() && !deadline.hasExpired()) {
        QFile file(numberFile);
        if (file.open(QIODevice::ReadOnly) && file.peek(16).endsWith('\n'))
            display = ':' + file.readAll().trimmed();
        QThread::msleep(20);
    }
    // The connection is attempted even when no display was read; the check below rejects both
    // failures.
    auto connection = pw::x11::Connection::open(display);
    if (display.isEmpty() || !connection.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    const QImage picture = desktopPicture(kind);
    if (!showPicture(**connection, picture)) {
        std::fprintf(stderr, "could not show the picture\n");
        return 1;
    }

    std::printf("Screenshot of one %dx%d monitor, picture \"%s\", %d runs; %s, %d cores, Qt %s\n", screenWidth,
                screenHeight, qPrintable(kind), iterations, qPrintable(QSysInfo::prettyProductName()),
                QThread::idealThreadCount(), qVersion());

    auto screen = std::make_shared<pw::X11ScreenReader>(display);
    const QRect monitor(0, 0, screenWidth, screenHeight);
    QImage grabbed;
    report("X11 GetImage of the monitor", measure(iterations, [&] { grabbed = *screen->grab(monitor); }));
    // The last grab is compared with the picture shown, to confirm the timings are of the intended
    // content.
    if (grabbed != picture.convertToFormat(QImage::Format_RGB32))
        std::printf("  warning: the grab differs from the picture shown\n");

    QByteArray png;
    // png keeps only the last iteration's output, so the size reported for each encoding is from
    // its final run. The second run passes -1 for Qt's default level.
    const Figures chosen = measure(iterations, [&] { png = pw::encodePng(grabbed); });
    report("PNG encoding, chosen level", chosen, png.size());
    const Figures usual = measure(iterations, [&] { png = pw::encodePng(grabbed, -1); });
    report("PNG encoding, Qt's default level", usual, png.size());

    pw::ScreenshotCaptureService service(screen, std::make_shared<pw::QtOwnWindowHider>());
    qint64 bytes = 0;
    const Figures whole = measure(iterations, [&] {
        // QCoro::waitFor blocks until the capture coroutine finishes. A failed capture sets bytes
        // to -1, which drops the size from the report.
        const auto shot = QCoro::waitFor(service.captureActiveDisplay(std::nullopt));
        bytes = shot.ok() ? shot->data.size() : -1;
    });
    report("Whole capture (list, grab, encode)", whole, bytes);
    // Because the shell exec'd Xvfb, terminating the process stops Xvfb itself; the wait lasts at
    // most 3 s.
    xvfb.terminate();
    xvfb.waitForFinished(3000);
    return 0;
}
