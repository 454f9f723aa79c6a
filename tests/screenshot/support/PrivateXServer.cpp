/*
 * Starts a private Xvfb display for screenshot tests, optionally splits its screen into xrandr
 * monitors and waits for an openbox window manager, then lets tests run programs against that
 * display. `start` builds the server in a fixed order: temporary folder, Xvfb, the display number
 * Xvfb reports, a connection check, monitors, then the window manager. Any failure returns null
 * with a reason in `why`, and the destructor of the half-built server stops whatever it had
 * started. Programs from `launch` stay owned in `m_children` until destruction, while `run` and
 * `runOn` execute short commands that count as success only on a normal zero exit.
 */
#include "PrivateXServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <xcb/xcb.h>

namespace pw::test {

namespace {

// The shell's exit code is grep's, which is zero only when the root window's
// _NET_SUPPORTING_WM_CHECK property holds a window id, the EWMH sign that a window manager is
// running.
bool hasWindowManager(const QByteArray& display)
{
    return runOn(display, QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'")});
}

bool answers(const QByteArray& display)
{
    // xcb_connect returns a connection object even on failure, with its error flag set, so the
    // result is tested through xcb_connection_has_error and the object is disconnected either way.
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

// Asks the process to end, then kills it if it has not finished within 3 seconds, so a process
// that ignores termination is still gone before its QProcess object goes away.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

std::unique_ptr<PrivateXServer> PrivateXServer::start(const Options& options, QString* why)
{
    // The server exists before anything starts, so each early return destroys it through the
    // unique_ptr and its destructor stops an Xvfb that was already launched.
    std::unique_ptr<PrivateXServer> server(new PrivateXServer);
    if (!server->m_dir.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return nullptr;
    }
    // Xvfb writes its display number to fd 3 once it accepts connections.
    const QString numberFile = server->m_dir.filePath(QStringLiteral("display"));
    // -displayfd lets Xvfb pick a free display number itself. The screen string is width x height
    // x depth, e.g. 1440x900 gives "1440x900x24". -noreset keeps the server from resetting when
    // its last client disconnects, which `answers` does right after connecting.
    QStringList xvfb{QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(options.size.width()).arg(options.size.height()),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")};
    xvfb += options.extraArguments;
    server->m_xvfb = std::make_unique<QProcess>();
    server->m_xvfb->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server->m_xvfb->setStandardOutputFile(QProcess::nullDevice());
    // In the shell, $0 is the number file and "$@" the Xvfb arguments; exec replaces the shell, so
    // terminating the QProcess reaches Xvfb itself. Fd 3 is redirected into the file.
    server->m_xvfb->start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), QStringLiteral("exec Xvfb \"$@\" 3>\"$0\" 2>/dev/null"), numberFile} + xvfb);
    if (!server->m_xvfb->waitForStarted(5000)) {
        *why = QStringLiteral("Xvfb did not start");
        return nullptr;
    }
    // The file can exist while still empty or half written; only a trailing newline marks a
    // complete number, e.g. "1\n" becomes ":1". The loop also stops early once Xvfb has exited.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QFile file(numberFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            if (text.endsWith('\n')) {
                server->m_display = ':' + text.trimmed();
                break;
            }
        }
        if (server->m_xvfb->state() == QProcess::NotRunning)
            break;
        QThread::msleep(20);
    }
    // An empty display name means the deadline passed or Xvfb exited before reporting a number.
    if (server->m_display.isEmpty() || !answers(server->m_display)) {
        *why = QStringLiteral("Xvfb did not come up");
        return nullptr;
    }
    for (qsizetype i = 0; i < options.monitors.size(); ++i) {
        const QRect& m = options.monitors.at(i);
        // xrandr's monitor geometry is width/mm x height/mm + x + y, with millimetres taken as a
        // quarter of the pixels: a 1920x1080 monitor at 1920,0 gives "1920/480x1080/270+1920+0".
        // Monitors are named M0, M1 and so on.
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(m.width()).arg(m.width() / 4).arg(m.height()).arg(m.height() / 4).arg(m.x()).arg(m.y());
        // The first monitor takes over the screen's output, the others have none.
        const QString output = i == 0 ? QStringLiteral("screen") : QStringLiteral("none");
        if (!server->run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("M%1").arg(i), geometry, output})) {
            *why = QStringLiteral("xrandr --setmonitor failed");
            return nullptr;
        }
    }
    if (options.windowManager) {
        // openbox becomes a child in m_children, so it is stopped with the server; --sm-disable
        // keeps it from connecting to a session manager.
        server->launch(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        const QDeadlineTimer wmDeadline(20000);
        while (!hasWindowManager(server->m_display)) {
            if (wmDeadline.hasExpired()) {
                *why = QStringLiteral("openbox did not come up");
                return nullptr;
            }
            QThread::msleep(50);
        }
    }
    return server;
}

// Launched clients and the window manager are stopped before Xvfb.
PrivateXServer::~PrivateXServer()
{
    for (auto& child : m_children)
        stop(*child);
    if (m_xvfb)
        stop(*m_xvfb);
}

// Only Xvfb is stopped here; children keep running until destruction, when stopping the already
// finished Xvfb returns at once.
void PrivateXServer::kill()
{
    if (m_xvfb)
        stop(*m_xvfb);
}

QProcessEnvironment PrivateXServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The caller's whole environment is kept, with only DISPLAY pointed at this server.
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    return env;
}

bool PrivateXServer::run(const QString& program, const QStringList& arguments, int timeoutMs) const
{
    return runOn(m_display, program, arguments, timeoutMs);
}

QProcess* PrivateXServer::launch(const QString& program, const QStringList& arguments)
{
    // The returned pointer is owned by m_children and stays valid until the server is destroyed.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    process->waitForStarted(5000);
    m_children.push_back(std::move(process));
    return m_children.back().get();
}

// An empty display leaves DISPLAY as the caller has it. Output is discarded; on timeout the
// process is killed and the result is false, as it is for a crash or a nonzero exit.
bool runOn(const QByteArray& display, const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        process.setProcessEnvironment(env);
    }
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Waits in 50 ms steps for one complete line; timeout or an exited process both give an empty
// result, which callers cannot tell from an empty line. The newline and surrounding spaces are
// trimmed, so "ready 5\n" gives "ready 5".
QByteArray readLine(QProcess& process, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return {};
        process.waitForReadyRead(50);
    }
    return process.readLine().trimmed();
}

} // namespace pw::test
