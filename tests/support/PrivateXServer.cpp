/*
 * Starts and tears down a private Xvfb display for tests, with optional RandR monitors and an
 * openbox window manager, and runs programs against it. start launches Xvfb through sh so its
 * display number lands in a temporary file. It waits for that number and a working connection,
 * then applies monitors with xrandr, and finally starts openbox and waits until it really manages
 * windows. Each child is set to die with the test and kept in m_children. The destructor stops the
 * children before Xvfb. Free functions cover one-shot commands, line reads from a child's output
 * and a terminate-then-kill stop.
 */
#include "PrivateXServer.h"

#include "platform/x11/Xcb.h"
#include "support/Await.h"

#include <QDeadlineTimer>
#include <QFile>

#include <sys/prctl.h>

#include <csignal>

namespace pw::test {

namespace {

using namespace std::chrono_literals;

// Output is discarded. A run that outlives the timeout is killed and counts as failure. Success
// needs a normal exit with code 0, so a crash and a non-zero status both give false.
bool runWith(const QProcessEnvironment& environment, const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // This short wait collects the killed child before the QProcess goes out of scope.
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// openbox announces itself before it manages windows; one mapped meanwhile stays unmanaged.
// A probe window shows when it is really ready.
bool managesNewWindows(x11::Connection& connection)
{
    xcb_connection_t* c = connection.get();
    const xcb_window_t probe = xcb_generate_id(c);
    // A 10x10 window on the root that no test uses. Only its id is looked for in the client list.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, connection.root(), 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      connection.screen()->root_visual, 0, nullptr);
    bool managed = false;
    // Runs up to 50 rounds of 200ms, about ten seconds. Each round maps the probe and waits for it
    // in _NET_CLIENT_LIST. If it does not appear, the probe is unmapped so the next map is a fresh
    // request the manager can catch.
    for (int attempt = 0; attempt < 50 && !managed; ++attempt) {
        xcb_map_window(c, probe);
        connection.flush();
        managed = waitUntil([&] { return connection.windowList(connection.root(), "_NET_CLIENT_LIST").contains(probe); }, 200ms);
        if (!managed)
            xcb_unmap_window(c, probe);
    }
    xcb_destroy_window(c, probe);
    connection.flush();
    // Gone from the list again, so it cannot be mistaken for a test's window.
    return managed && waitUntil([&] { return !connection.windowList(connection.root(), "_NET_CLIENT_LIST").contains(probe); });
}

// A test may narrow XDG_DATA_DIRS to folders of its own; openbox will not run without its
// themes from the system's.
QProcessEnvironment withSystemDataFolders(QProcessEnvironment environment)
{
    // Only a non-empty list is extended. An unset or empty XDG_DATA_DIRS already means the
    // standard default, which includes the system folders.
    const QString folders = environment.value(QStringLiteral("XDG_DATA_DIRS"));
    if (!folders.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), folders + QStringLiteral(":/usr/local/share:/usr/share"));
    return environment;
}

QString waitForWindowManager(const QByteArray& display, QProcess& openbox)
{
    // A child that failed to start already shows NotRunning, because startChild waited for the
    // start.
    if (openbox.state() == QProcess::NotRunning)
        return QStringLiteral("openbox could not be started");
    auto connection = x11::Connection::open(display);
    if (!connection.ok())
        return connection.error().message;
    // Waits in two stages, the EWMH announcement first for up to 20s and then the probe, because
    // the announcement comes before windows are managed.
    if (!waitUntil([&] { return (*connection)->hasEwmhWindowManager(); }, 20s))
        return QStringLiteral("openbox did not take over the display");
    if (!managesNewWindows(**connection))
        return QStringLiteral("openbox did not manage a new window");
    // An empty string means success. Any text is the reason for the failure.
    return {};
}

} // namespace

std::unique_ptr<PrivateXServer> PrivateXServer::start(const Options& options, QString* why)
{
    // Made with new because the constructor is private and make_unique cannot reach it.
    std::unique_ptr<PrivateXServer> server(new PrivateXServer);
    if (!server->m_dir.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return nullptr;
    }
    // Xvfb writes its display number to fd 3 once it accepts connections. -noreset: otherwise
    // it starts afresh, dropping the window manager's root properties, whenever its last
    // client disconnects.
    const QString numberFile = server->m_dir.filePath(QStringLiteral("display"));
    // The default size gives "1280x800x24", a 24-bit screen. -nolisten tcp leaves only local
    // connections.
    QStringList xvfb{QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(options.size.width()).arg(options.size.height()),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")};
    xvfb += options.extraArguments;
    server->m_xvfb = std::make_unique<QProcess>();
    server->m_xvfb->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server->m_xvfb->setStandardOutputFile(QProcess::nullDevice());
    diesWithTest(*server->m_xvfb);
    // sh receives the number file as $0 and the Xvfb arguments as $@. 3> opens fd 3 on that file
    // for -displayfd. exec replaces the shell, so the death signal, terminate and kill all reach
    // Xvfb itself.
    server->m_xvfb->start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), QStringLiteral("exec Xvfb \"$@\" 3>\"$0\" 2>/dev/null"), numberFile} + xvfb);
    if (!server->m_xvfb->waitForStarted(5000)) {
        *why = QStringLiteral("Xvfb did not start");
        return nullptr;
    }
    // The file counts only once it ends in a newline, so a half-written number is never read. The
    // text "99\n" makes the display ":99". The wait also ends when Xvfb exits.
    waitUntil([&] {
        QFile file(numberFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            if (text.endsWith('\n'))
                server->m_display = ':' + text.trimmed();
        }
        return !server->m_display.isEmpty() || server->m_xvfb->state() == QProcess::NotRunning;
    }, 20s);
    // Both ways the wait can end are checked here: no number, or a display that refuses a
    // connection, means failure.
    if (server->m_display.isEmpty() || !x11::Connection::open(server->m_display).ok()) {
        *why = QStringLiteral("Xvfb did not come up");
        return nullptr;
    }
    for (qsizetype i = 0; i < options.monitors.size(); ++i) {
        const QRect& m = options.monitors.at(i);
        // Uses the xrandr form width/mm x height/mm + x + y, with the millimetre size set to a
        // quarter of the pixels. A 1280x800 monitor at 0,0 gives "1280/320x800/200+0+0".
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(m.width()).arg(m.width() / 4).arg(m.height()).arg(m.height() / 4).arg(m.x()).arg(m.y());
        // The first monitor takes over the screen's output, the others have none.
        const QString output = i == 0 ? QStringLiteral("screen") : QStringLiteral("none");
        // Monitors are named M0, M1 and so on in list order.
        if (!server->run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("M%1").arg(i), geometry, output})) {
            *why = QStringLiteral("xrandr --setmonitor failed");
            return nullptr;
        }
    }
    if (options.windowManager) {
        QProcess* openbox = server->startChild(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")},
                                               withSystemDataFolders(server->environment()), true);
        *why = waitForWindowManager(server->m_display, *openbox);
        if (!why->isEmpty())
            return nullptr;
    }
    return server;
}

PrivateXServer::~PrivateXServer()
{
    // Children stop first, while the display they use still exists, and then Xvfb stops.
    for (auto& child : m_children)
        stopProcess(*child);
    if (m_xvfb)
        stopProcess(*m_xvfb);
}

// Only Xvfb stops here. The children stay in m_children and are stopped in the destructor, where
// stopProcess skips any that have already ended.
void PrivateXServer::kill()
{
    if (m_xvfb)
        stopProcess(*m_xvfb);
}

QProcessEnvironment PrivateXServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only DISPLAY changes; everything else comes from the test process.
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    return env;
}

bool PrivateXServer::run(const QString& program, const QStringList& arguments, int timeoutMs) const
{
    return runWith(environment(), program, arguments, timeoutMs);
}

QProcess* PrivateXServer::launch(const QString& program, const QStringList& arguments)
{
    return startChild(program, arguments, environment(), false);
}

QProcess* PrivateXServer::startChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                                     bool quiet)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    if (quiet) {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    } else {
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    diesWithTest(*process);
    process->start(program, arguments);
    // The result of the start wait is not checked. A child that did not start is still stored and
    // returned, and shows NotRunning.
    process->waitForStarted(5000);
    m_children.push_back(std::move(process));
    // The pointer stays valid until the server is destroyed, because no entry is ever removed from
    // m_children.
    return m_children.back().get();
}

bool runOn(const QByteArray& display, const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty display keeps the inherited DISPLAY.
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    return runWith(env, program, arguments, timeoutMs);
}

QByteArray readLine(QProcess& process, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // A line already buffered is returned even after the child has exited, because canReadLine is
    // checked before the exit test.
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return {};
        process.waitForReadyRead(50);
    }
    // trimmed() removes the line ending along with any surrounding whitespace.
    return process.readLine().trimmed();
}

void diesWithTest(QProcess& process)
{
    // The modifier runs in the forked child before exec, so the started program gets SIGTERM when
    // its parent dies. It must be set before start.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Sends SIGTERM first and waits up to 3s. Only then does it send SIGKILL and wait another 3s.
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace pw::test
