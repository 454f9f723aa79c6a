// Cost of reading the frontmost application's context (the read every capture makes), of
// describing the window an activation notice names, and of listing an application's
// windows for a resume. Runs on $DISPLAY, which needs an EWMH window manager: it maps a
// window of its own, brings it to the front and installs 150 desktop entries in private
// XDG folders so that the entry lookup has a realistic index to search.
#include "platform/apps/DesktopEntries.h"
#include "platform/apps/WindowApplication.h"
#include "platform/apps/X11Applications.h"
#include "platform/x11/Xcb.h"
#include "services/context/ContextCaptureService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The desktop entry id written for the benchmark's own window; the capture benchmark compares each
// captured bundleIdentifier against it, and the resume benchmark asks for this application's
// windows by it.
const QString kBenchId = QStringLiteral("org.example.ContextBench");

// Everything main builds before the benchmarks run; g_setup points at main's stack copy only
// between the successful checks and Shutdown, and the benchmarks dereference it without testing
// for null.
struct Setup {
    std::shared_ptr<pw::x11::Connection> connection;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::unique_ptr<pw::apps::DesktopEntries> entries;
    std::unique_ptr<pw::apps::X11Applications> applications;
};
Setup* g_setup = nullptr;

// Writes one minimal desktop file with a plain and a German Name key and a StartupWMClass; if the
// file cannot be opened the entry is silently skipped, so the index can hold fewer than the 151
// entries main asks for.
void writeEntry(const QDir& folder, const QString& id, const QString& name, const QString& wmClass)
{
    QFile file(folder.filePath(id + QStringLiteral(".desktop")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nName[de]=%1 (de)\nExec=true\nStartupWMClass=%2\n")
                   .arg(name, wmClass)
                   .toUtf8());
}

// Checks the condition before each sleep and polls at most 500 times, 10 ms apart, so it gives up
// after roughly 5 seconds plus the time the checks take; it returns true on the first check that
// holds.
bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return false;
}

void BM_CaptureFrontmostApplication(benchmark::State& state)
{
    // The service is built once outside the loop, so each iteration times only the capture itself.
    pw::ContextCaptureService service(*g_setup->applications);
    for (auto _ : state) {
        pw::CapturedContext context = service.captureFrontmostApplication();
        benchmark::DoNotOptimize(context);
        // If some other window has come to the front, the capture describes another application
        // and the timing means nothing, so the run is marked as failed instead.
        if (context.bundleIdentifier != kBenchId)
            state.SkipWithError("the benchmark window is not in front");
    }
}
BENCHMARK(BM_CaptureFrontmostApplication)->Unit(benchmark::kMicrosecond);

// The first read after the installed applications changed rebuilds the entry index.
void BM_CaptureFrontmostApplicationRereadingEntries(benchmark::State& state)
{
    pw::ContextCaptureService service(*g_setup->applications);
    for (auto _ : state) {
        // Invalidating inside the timed loop makes every iteration pay for the rebuild together
        // with the capture.
        g_setup->entries->invalidate();
        benchmark::DoNotOptimize(service.captureFrontmostApplication());
    }
}
BENCHMARK(BM_CaptureFrontmostApplicationRereadingEntries)->Unit(benchmark::kMicrosecond);

void BM_DescribeActivatedWindow(benchmark::State& state)
{
    // Describes the benchmark's own window directly, without reading which window is active, as
    // when a notice already names the window.
    for (auto _ : state)
        benchmark::DoNotOptimize(pw::apps::describeWindow(*g_setup->connection, *g_setup->entries, g_setup->window));
}
BENCHMARK(BM_DescribeActivatedWindow)->Unit(benchmark::kMicrosecond);

void BM_RunningApplicationsForResume(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_setup->applications->runningApplications(kBenchId));
}
BENCHMARK(BM_RunningApplicationsForResume)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Private applications folders, set before GLib first reads where they are.
    QTemporaryDir root;
    QDir data(root.path());
    data.mkpath(QStringLiteral("data/applications"));
    data.mkpath(QStringLiteral("system"));
    // XDG_DATA_DIRS points at an empty folder, so entries installed on the system stay out of the
    // index and only the files written below are searched.
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("system")).toLocal8Bit());
    const QDir applications(root.filePath(QStringLiteral("data/applications")));
    // 150 filler entries with distinct ids, names and classes, then the benchmark's own entry
    // last.
    for (int i = 0; i < 150; ++i)
        writeEntry(applications, QStringLiteral("org.example.Filler%1").arg(i), QStringLiteral("Filler %1").arg(i),
                   QStringLiteral("Filler%1").arg(i));
    writeEntry(applications, kBenchId, QStringLiteral("Context Bench"), QStringLiteral("ContextBench"));

    auto opened = pw::x11::Connection::open();
    if (!opened.ok()) {
        std::fprintf(stderr, "context_bench: %s\n", qPrintable(opened.error().message));
        return 1;
    }
    Setup setup;
    setup.connection = *opened;
    pw::x11::Connection& x = *setup.connection;
    if (!x.hasEwmhWindowManager()) {
        std::fprintf(stderr, "context_bench: needs an EWMH window manager on $DISPLAY\n");
        return 1;
    }
    setup.window = xcb_generate_id(x.get());
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, setup.window, x.root(), 10, 10, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen()->root_visual, 0, nullptr);
    // WM_CLASS holds two NUL-terminated strings, instance then class; the explicit length of 26
    // (13 + 13 bytes) keeps the embedded NULs that a plain char* constructor would stop at. The
    // class part matches the StartupWMClass of the kBenchId entry.
    const QByteArray wmClass("contextbench\0ContextBench\0", 26);
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, setup.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(wmClass.size()), wmClass.constData());
    const QByteArray title("A document - Context Bench");
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, setup.window, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), 8,
                        static_cast<uint32_t>(title.size()), title.constData());
    // _NET_WM_PID is a single 32-bit CARDINAL holding this process's id.
    const auto pid = static_cast<uint32_t>(QCoreApplication::applicationPid());
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, setup.window, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(x.get(), setup.window);
    // Flushing sends the creation, the properties and the map request before the activation
    // attempts below.
    x.flush();

    setup.entries = std::make_unique<pw::apps::DesktopEntries>();
    setup.applications = std::make_unique<pw::apps::X11Applications>(*setup.entries);
    pw::RunningApplication self;
    self.windows = {setup.window};
    // Each poll first reads _NET_ACTIVE_WINDOW on the root; while another window is active it
    // sends a new activation request and tries again 10 ms later, for at most about 5 seconds.
    const bool inFront = waitFor([&] {
        if (x.windowProperty(x.root(), "_NET_ACTIVE_WINDOW") == setup.window)
            return true;
        setup.applications->activate(self);
        return false;
    });
    if (!inFront) {
        std::fprintf(stderr, "context_bench: could not bring its window to the front\n");
        return 1;
    }
    // Set only after every check has passed, so no benchmark sees a half-built Setup.
    g_setup = &setup;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared before setup goes out of scope at the end of main.
    g_setup = nullptr;
    return 0;
}
