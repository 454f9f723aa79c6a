// The program as a person meets it, measured from outside: from exec to the creature's window
// mapped, with a store of stored threads; resident memory once the start-up work has settled;
// from the global shortcut's key press to the capture panel's window mapped.
//
//   pocketwisp_bench_app PROGRAM [--threads N] [--runs R] [--presses P] [--baseline BARE]
//
// PROGRAM is the installed program (PREFIX/bin/pocketwisp). Run inside a private session
// only (bench/run.sh starts one): the store is seeded into a temporary XDG_DATA_HOME under the
// session keyring's device key, and key presses go to the session's display through XTEST.
// With --baseline, a bare Qt window program is timed the same way first.

#include "BenchData.h"
#include "Seeding.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the program again and again under private XDG folders and measures it from outside,
// optionally after a bare window program timed the same way. It seeds the folders' store first and
// marks the welcome as done. One WindowWatcher connection serves two jobs: it watches top-level
// windows for their maps, and it sends key presses through XTEST. That connection is created
// before any spawn, so each child's windows are seen from their creation. Each run is timed from
// exec to a matching window's map, and then its CPU-quiet settle time and /proc memory are read.
// Next come the shortcut-to-panel presses, each closed with Escape. Per-run values go into
// Figures, printed as median, min and max.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds from a to b; negative if b comes first.
double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// What describe reads off one window. A zero pid means the window had no _NET_WM_PID, so it never
// matches a test that compares against a spawned child's pid.
struct WindowFacts {
    xcb_window_t id = 0;
    uint32_t pid = 0;
    QString title;
    int width = 0;
    int height = 0;
};

using WindowTest = std::function<bool(const WindowFacts&)>;

// Follows the top-level windows of the display: every window created on the root is watched
// for its own map and unmap from the moment it exists, before the window manager maps it.
class WindowWatcher {
public:
    // Exits through qFatal when DISPLAY cannot be reached. Selecting SubstructureNotify on the
    // root brings CreateNotify and DestroyNotify for every new top-level window.
    WindowWatcher()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            qFatal("no X display");
        // Only the first screen's root is watched.
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        // Each atom is interned, and created if it does not yet exist; if the request fails it is
        // XCB_ATOM_NONE and reads of it come back empty.
        m_pidAtom = atom("_NET_WM_PID");
        m_nameAtom = atom("_NET_WM_NAME");
        m_utf8Atom = atom("UTF8_STRING");
        m_symbols = xcb_key_symbols_alloc(m_connection);
        // Flushed here so the root's event mask is in force before any child is spawned; otherwise
        // early CreateNotify events could be lost.
        xcb_flush(m_connection);
    }
    ~WindowWatcher()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;

    // The moment a window passing `test` was seen mapped, or nothing by the deadline.
    std::optional<std::pair<Clock::time_point, WindowFacts>> waitForMap(const WindowTest& test, Clock::time_point deadline)
    {
        while (true) {
            // Drains every queued event before sleeping. Events for windows that fail `test` are
            // consumed here and are not seen by a later wait. The time is taken when the event is
            // read, before describe's round trips, so those queries do not add to the measured
            // latency.
            for (xcb_generic_event_t* event; (event = xcb_poll_for_event(m_connection));) {
                const auto now = Clock::now();
                std::optional<xcb_window_t> candidate;
                // Masking with 0x7f clears the bit the server sets on events that a client
                // produced with SendEvent.
                switch (event->response_type & 0x7f) {
                case XCB_CREATE_NOTIFY: {
                    auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    // Override-redirect windows (popups the window manager never manages) are not
                    // watched. StructureNotify on the window itself keeps its MapNotify coming
                    // even after a window manager reparents it away from the root.
                    if (created->parent == m_root && !created->override_redirect) {
                        watch(created->window);
                        // Mapped before the watch took hold: seen now, a little late.
                        if (isViewable(created->window))
                            candidate = created->window;
                    }
                    break;
                }
                case XCB_MAP_NOTIFY: {
                    auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (m_watched.count(mapped->window))
                        candidate = mapped->window;
                    break;
                }
                // Dropped on destroy so that a later window reusing the same id is not taken as
                // already watched.
                case XCB_DESTROY_NOTIFY:
                    m_watched.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
                    break;
                default:
                    break;
                }
                std::free(event);
                if (candidate) {
                    // describe queries the server synchronously now, so the facts are as they
                    // stand at this moment rather than as they were at the map.
                    const WindowFacts facts = describe(*candidate);
                    if (test(facts))
                        return std::make_pair(now, facts);
                }
            }
            if (xcb_connection_has_error(m_connection))
                qFatal("lost the X display");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            // Sleeps until the connection has data or at most 100 ms pass, so the deadline is
            // checked at least ten times a second; a deadline already past returns after one
            // drain.
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&fd, 1, int(std::min<long long>(left, 100)));
        }
    }

    // Polls the map state every 5 ms rather than waiting for an UnmapNotify. A destroyed window
    // also counts as gone, because isViewable gets no reply for it. Events queued meanwhile are
    // thrown away, so windows created during this wait are never watched.
    bool waitUntilGone(xcb_window_t window, Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            xcb_flush(m_connection);
            if (!isViewable(window))
                return true;
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
                std::free(event);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Presses the keys together and lets them go, as a person would, through XTEST: passive
    // key grabs see these like real key presses. Returns the moment the last key went down.
    Clock::time_point chord(std::initializer_list<xcb_keysym_t> keys)
    {
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t key : keys) {
            // Only the first key code for the keysym is used; the returned array is heap-allocated
            // and freed below.
            xcb_keycode_t* found = xcb_key_symbols_get_keycode(m_symbols, key);
            if (!found || *found == XCB_NO_SYMBOL)
                qFatal("no key code for keysym 0x%x", key);
            codes.push_back(*found);
            std::free(found);
        }
        Clock::time_point pressed;
        for (const xcb_keycode_t code : codes) {
            // Taken just before the last press request is queued. The flush that sends it comes
            // after, so sending time counts toward the measured latency.
            pressed = Clock::now();
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, m_root, 0, 0, 0);
        }
        xcb_flush(m_connection);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, m_root, 0, 0, 0);
        xcb_flush(m_connection);
        return pressed;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // Called as soon as the window is created, but the window may already be mapped by then, which
    // is why the CreateNotify branch also checks isViewable.
    void watch(xcb_window_t window)
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
        m_watched.insert(window);
        xcb_flush(m_connection);
    }

    // VIEWABLE needs the window and all its ancestors mapped; an unmapped or already destroyed
    // window gives false.
    bool isViewable(xcb_window_t window)
    {
        auto* reply = xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    // Reads at most 1024 four-byte units (4096 bytes); longer values are cut. A property of a
    // different type comes back empty.
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        auto* reply = xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    // The pid is the first four bytes of the CARDINAL, which the server delivers in the client's
    // byte order. The title falls back to the legacy WM_NAME when _NET_WM_NAME is empty. The size
    // is the client window's own geometry, not its frame's.
    WindowFacts describe(xcb_window_t window)
    {
        WindowFacts facts;
        facts.id = window;
        const QByteArray pid = property(window, m_pidAtom, XCB_ATOM_CARDINAL);
        if (pid.size() >= 4)
            std::memcpy(&facts.pid, pid.constData(), 4);
        QByteArray title = property(window, m_nameAtom, m_utf8Atom);
        if (title.isEmpty())
            title = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        facts.title = QString::fromUtf8(title);
        auto* geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (geometry) {
            facts.width = geometry->width;
            facts.height = geometry->height;
        }
        std::free(geometry);
        return facts;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0, m_nameAtom = 0, m_utf8Atom = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
    // Root children whose StructureNotify this connection selected: added on creation, removed on
    // destruction.
    std::set<xcb_window_t> m_watched;
};

// Runs the program with no arguments and this process's environment, so the XDG folders set in
// main reach the child. Stops the benchmark if posix_spawn reports an error.
pid_t spawn(const QString& program)
{
    const QByteArray path = QFile::encodeName(program);
    // posix_spawn takes non-const pointers; the string is not modified.
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, environ) != 0)
        qFatal("cannot start %s", path.constData());
    return pid;
}

// Sends SIGTERM, then polls for about 5 s (500 tries, 10 ms apart) before SIGKILL and a blocking
// wait. Either way the child is reaped before the next run spawns.
void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fprintf(stderr, "process %d ignored SIGTERM; killed\n", pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

QByteArray procFile(pid_t pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    // Empty once the process is gone.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// User plus system CPU time in clock ticks.
long long cpuTicks(pid_t pid)
{
    const QByteArray stat = procFile(pid, "stat");
    // The command name in parentheses may itself hold spaces or ')', so the split starts after the
    // last ')'. There, index 0 is the state field, so indices 11 and 12 are utime and stime. An
    // unreadable file gives -1 on every call, which waitUntilIdle then reads as quiet.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// Status lines read like "VmRSS:   204800 kB": the first token after the key, in kB, divided by
// 1024 gives 200.0 MiB. A missing key gives 0.
double statusMiB(pid_t pid, const char* key)
{
    for (const QByteArray& line : procFile(pid, "status").split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Waits until the process has used no CPU for a second: its start-up work (loading and
// opening the records, the first paints) is over. Returns when that began.
Clock::time_point waitUntilIdle(pid_t pid, Clock::time_point deadline)
{
    // Samples every 100 ms, and any change in ticks restarts the quiet second. The returned moment
    // is the sample that first saw the last change, so it lags the real end by up to one interval
    // plus tick granularity. Example: ticks change at 0.3 s and then stay still, so the call
    // returns about 1.3 s in with 0.3 s.
    long long last = cpuTicks(pid);
    auto quietSince = Clock::now();
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long long now = cpuTicks(pid);
        if (now != last) {
            last = now;
            quietSince = Clock::now();
        } else if (Clock::now() - quietSince >= std::chrono::seconds(1)) {
            return quietSince;
        }
    }
    // On timeout the current time comes back, which cannot be told apart from a real idle moment.
    return Clock::now();
}

// Collects one value per run in arrival order. The median of an even count averages the two middle
// values: {4,1,3,2} gives (2+3)/2 = 2.5. All three figures are 0 when empty.
struct Figures {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    [[nodiscard]] double median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n == 0 ? 0 : n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    [[nodiscard]] double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    [[nodiscard]] double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
    void print(const char* what, const char* unit) const
    {
        std::printf("%-48s median %8.1f %s   min %8.1f   max %8.1f   (%zu)\n", what, median(), unit, min(), max(), values.size());
    }
};

bool isCreature(const WindowFacts& w, pid_t pid)
{
    // The creature's panel is the program's one small window (the tray icon is smaller still).
    return w.pid == uint32_t(pid) && w.width >= 40 && w.height >= 40 && w.width <= 300 && w.height <= 300;
}

// The panel is recognised only by its exact title, read when the map is seen.
bool isCapturePanel(const WindowFacts& w, pid_t pid)
{
    return w.pid == uint32_t(pid) && w.title == QLatin1String("Hold this thread");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("program"), QStringLiteral("The installed program."));
    const QCommandLineOption threadsOption(QStringLiteral("threads"), QStringLiteral("Stored threads."), QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Starts of the program."), QStringLiteral("R"), QStringLiteral("10"));
    const QCommandLineOption pressesOption(QStringLiteral("presses"), QStringLiteral("Shortcut presses per start."), QStringLiteral("P"), QStringLiteral("5"));
    const QCommandLineOption baselineOption(QStringLiteral("baseline"), QStringLiteral("A bare Qt window program timed first."), QStringLiteral("BARE"));
    parser.addOptions({threadsOption, runsOption, pressesOption, baselineOption});
    parser.process(app);
    // Without DISPLAY, WindowWatcher could not connect; exit code 2 marks a usage error.
    if (parser.positionalArguments().size() != 1 || qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "usage: pocketwisp_bench_app PROGRAM [options], inside a private session\n");
        return 2;
    }
    const QString program = parser.positionalArguments().first();
    // A non-numeric value gives 0, so no runs, and each figure prints 0 with a count of 0.
    const int runs = parser.value(runsOption).toInt();
    const int presses = parser.value(pressesOption).toInt();

    // The program's own places, private to this run.
    QTemporaryDir home;
    // Each XDG folder is set before seeding and before any spawn, so the seeded store lands where
    // the spawned program looks for it, and the child inherits the paths through environ. The
    // folders go away when `home` is destroyed at the end of main.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    }
    const int threadCount = parser.value(threadsOption).toInt();
    if (const auto seeded = pw::bench::seedProgramStore(pw::bench::sampleSet(threadCount)); !seeded)
        qFatal("cannot seed the store: %s", qPrintable(seeded.error().message));
    // A person who has used the program before has finished the welcome.
    QSettings(QStringLiteral(POCKETWISP_APP_ID), QStringLiteral("Pocketwisp"))
        .setValue(QStringLiteral("didCompleteOnboarding"), true);

    // Created after seeding but before the first spawn, so that no program window's creation is
    // missed.
    WindowWatcher watcher;
    // The first XTEST key switches the server's core keyboard to the XTEST device, which every
    // client hears as a keyboard mapping change: get that over with before the program runs.
    watcher.chord({0xffe1 /* Shift_L */});

    if (parser.isSet(baselineOption)) {
        Figures bareMap, bareRss, bareAnon;
        for (int run = 0; run < runs; ++run) {
            // The clock starts before spawn, so process creation is part of every exec-to-mapped
            // figure.
            const auto started = Clock::now();
            const pid_t pid = spawn(parser.value(baselineOption));
            // Any window of the bare program counts, whatever its size or title.
            const auto mapped = watcher.waitForMap([pid](const WindowFacts& w) { return w.pid == uint32_t(pid); },
                                                   started + std::chrono::seconds(20));
            if (!mapped)
                qFatal("the bare window never appeared");
            bareMap.add(msBetween(started, mapped->first));
            // Memory is read only once the bare program has settled; the quiet moment itself is
            // not recorded.
            waitUntilIdle(pid, Clock::now() + std::chrono::seconds(10));
            bareRss.add(statusMiB(pid, "VmRSS:"));
            bareAnon.add(statusMiB(pid, "RssAnon:"));
            stop(pid);
        }
        bareMap.print("bare Qt window: exec to mapped", "ms");
        bareRss.print("bare Qt window: resident when idle", "MiB");
        bareAnon.print("  of which anonymous", "MiB");
    }

    Figures startMap, settle, rss, anon, fileBacked, peak, shortcut;
    for (int run = 0; run < runs; ++run) {
        const auto started = Clock::now();
        const pid_t pid = spawn(program);
        const auto creature = watcher.waitForMap([pid](const WindowFacts& w) { return isCreature(w, pid); },
                                                 started + std::chrono::seconds(30));
        if (!creature)
            qFatal("the creature never appeared");
        // Measured from exec to the first window of the child that matches isCreature, as its map
        // event was read.
        startMap.add(msBetween(started, creature->first));
        // A process still busy after 60 s is recorded at the timeout time.
        const auto idle = waitUntilIdle(pid, Clock::now() + std::chrono::seconds(60));
        settle.add(msBetween(started, idle));
        rss.add(statusMiB(pid, "VmRSS:"));
        anon.add(statusMiB(pid, "RssAnon:"));
        fileBacked.add(statusMiB(pid, "RssFile:"));
        // VmHWM is the highest resident size since the process started, so it covers the whole
        // start-up up to this sample.
        peak.add(statusMiB(pid, "VmHWM:"));

        // Each press is measured from a quiet process, and it leaves the process quiet again after
        // the panel closes, so presses do not overlap.
        for (int press = 0; press < presses; ++press) {
            const auto pressed = watcher.chord({0xffeb /* Super_L */, 0xffe1 /* Shift_L */, 0x20 /* space */});
            // The deadline counts from the press, not from now.
            const auto panel = watcher.waitForMap([pid](const WindowFacts& w) { return isCapturePanel(w, pid); },
                                                  pressed + std::chrono::seconds(20));
            if (!panel)
                qFatal("the capture panel never appeared");
            shortcut.add(msBetween(pressed, panel->first));
            // Let it settle, then close it the way a person would.
            waitUntilIdle(pid, Clock::now() + std::chrono::seconds(10));
            watcher.chord({0xff1b /* Escape */});
            // The id of the panel seen in this press is checked, not any window with that title.
            if (!watcher.waitUntilGone(panel->second.id, Clock::now() + std::chrono::seconds(10)))
                qFatal("the capture panel did not close on Escape");
            waitUntilIdle(pid, Clock::now() + std::chrono::seconds(10));
        }
        // Each start uses the same seeded folders as the run before it.
        stop(pid);
    }
    std::printf("Pocketwisp with %d stored threads, %d starts\n", threadCount, runs);
    startMap.print("exec to creature window mapped", "ms");
    settle.print("exec to start-up work done (CPU quiet 1 s)", "ms");
    rss.print("resident once settled", "MiB");
    anon.print("  of which the program's own (anonymous)", "MiB");
    fileBacked.print("  of which mapped files (libraries, fonts)", "MiB");
    peak.print("peak resident during start-up", "MiB");
    // With zero presses the shortcut figure is left out rather than printed as zeros.
    if (presses > 0)
        shortcut.print("shortcut press to capture panel mapped", "ms");
    return 0;
}
