#include "PrivateDesktop.h"

#include "platform/apps/WindowHints.h"
#include "platform/x11/Xcb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>

namespace pw::test {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

namespace {

// The test's private XDG_DATA_DIRS hides openbox's themes, without which it will not run.
QByteArray g_originalDataDirs;
bool g_dataDirsReplaced = false;

// Helpers die with the test, even when it is killed before it can clean up.
void diesWithTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void terminate(std::unique_ptr<QProcess>& process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    process.reset();
}

bool managesNewWindows(x11::Connection& connection)
{
    xcb_connection_t* c = connection.get();
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, connection.root(), 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      connection.screen()->root_visual, 0, nullptr);
    bool managed = false;
    for (int attempt = 0; attempt < 50 && !managed; ++attempt) {
        xcb_map_window(c, probe);
        connection.flush();
        managed = waitUntil([&] { return connection.windowList(connection.root(), "_NET_CLIENT_LIST").contains(probe); },
                            std::chrono::milliseconds(200));
        if (!managed)
            xcb_unmap_window(c, probe);
    }
    xcb_destroy_window(c, probe);
    connection.flush();
    // Gone from the list again, so it cannot be mistaken for a test's window.
    return managed && waitUntil([&] { return !connection.windowList(connection.root(), "_NET_CLIENT_LIST").contains(probe); });
}

} // namespace

PrivateDisplay::~PrivateDisplay()
{
    stop();
}

QString PrivateDisplay::start(bool withWindowManager)
{
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->setStandardErrorFile(QProcess::nullDevice());
    diesWithTest(*m_server);
    // -displayfd 1: the server picks a free display number and writes it to its stdout.
    // -noreset: otherwise the server starts afresh, dropping the window manager's root
    // properties, whenever its last client disconnects.
    m_server->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_server->waitForStarted(5000))
        return QStringLiteral("Xvfb could not be started");
    QByteArray number;
    const bool gotNumber = waitUntil([&] {
        m_server->waitForReadyRead(20);
        number += m_server->readAllStandardOutput();
        return number.contains('\n') || m_server->state() == QProcess::NotRunning;
    }, std::chrono::seconds(15));
    if (!gotNumber || !number.contains('\n'))
        return QStringLiteral("Xvfb did not report its display");
    m_name = ':' + number.trimmed();
    const bool reachable = waitUntil([&] { return x11::Connection::open(m_name).ok(); }, std::chrono::seconds(10));
    if (!reachable)
        return QStringLiteral("display %1 did not accept connections").arg(QString::fromLatin1(m_name));
    if (!withWindowManager)
        return {};

    m_windowManager = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
    if (g_dataDirsReplaced) {
        if (g_originalDataDirs.isEmpty())
            environment.remove(QStringLiteral("XDG_DATA_DIRS"));
        else
            environment.insert(QStringLiteral("XDG_DATA_DIRS"), QString::fromLocal8Bit(g_originalDataDirs));
    }
    m_windowManager->setProcessEnvironment(environment);
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->setStandardErrorFile(QProcess::nullDevice());
    diesWithTest(*m_windowManager);
    m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager->waitForStarted(5000))
        return QStringLiteral("openbox could not be started");
    auto connection = x11::Connection::open(m_name);
    if (!connection.ok())
        return connection.error().message;
    if (!waitUntil([&] { return (*connection)->hasEwmhWindowManager(); }, std::chrono::seconds(15)))
        return QStringLiteral("openbox did not take over the display");
    // openbox announces itself before it manages windows; one mapped meanwhile stays
    // unmanaged. A probe window shows when it is really ready.
    if (!managesNewWindows(**connection))
        return QStringLiteral("openbox did not manage a new window");
    return {};
}

void PrivateDisplay::stop()
{
    terminate(m_windowManager);
    terminate(m_server);
}

TestApplications::TestApplications()
{
    if (!m_root.isValid())
        return;
    QDir(m_root.path()).mkpath(QStringLiteral("data/applications"));
    QDir(m_root.path()).mkpath(QStringLiteral("system"));
    qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toLocal8Bit());
    // Only the test's own entries: the machine's installed applications stay out of sight.
    if (!g_dataDirsReplaced) {
        g_originalDataDirs = qgetenv("XDG_DATA_DIRS");
        g_dataDirsReplaced = true;
    }
    qputenv("XDG_DATA_DIRS", m_root.filePath(QStringLiteral("system")).toLocal8Bit());
}

void TestApplications::install(const QString& id, const QString& name, const QStringList& exec, const QStringList& extraLines)
{
    QStringList quoted;
    for (const QString& part : exec)
        quoted.append(QLatin1Char('"') + QString(part).replace(QLatin1Char('"'), QLatin1String("\\\"")) + QLatin1Char('"'));
    QStringList lines{QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"), QStringLiteral("Name=") + name,
                      QStringLiteral("Exec=") + quoted.join(QLatin1Char(' '))};
    lines += extraLines;
    QFile file(m_root.filePath(QStringLiteral("data/applications/") + id + QStringLiteral(".desktop")));
    if (file.open(QIODevice::WriteOnly))
        file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

TestWindowClient::~TestWindowClient()
{
    terminate(m_process);
}

bool TestWindowClient::start(const QStringList& arguments)
{
    m_process = std::make_unique<QProcess>();
    m_process->setStandardErrorFile(QProcess::nullDevice());
    diesWithTest(*m_process);
    m_process->start(testWindowProgram(), arguments);
    if (!m_process->waitForStarted(5000))
        return false;
    QByteArray output;
    const bool ready = waitUntil([&] {
        m_process->waitForReadyRead(20);
        output += m_process->readAllStandardOutput();
        return output.contains("ready\n") || m_process->state() == QProcess::NotRunning;
    });
    if (!ready || !output.contains("ready\n"))
        return false;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("window "))
            m_windows.append(line.mid(7).toUInt());
    // Mapped means managed: the window manager lists it once it has taken it on (when
    // there is one).
    auto connection = x11::Connection::open();
    if (!connection.ok())
        return false;
    if (!(*connection)->hasEwmhWindowManager())
        return true;
    return waitUntil([&] {
        const auto clients = (*connection)->windowList((*connection)->root(), "_NET_CLIENT_LIST");
        for (std::uint32_t w : m_windows)
            if (!clients.contains(w))
                return false;
        return true;
    });
}

QString testWindowProgram()
{
    return QStringLiteral(PW_TEST_WINDOW);
}

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::optional<std::uint32_t> activeWindow()
{
    auto connection = x11::Connection::open();
    if (!connection.ok())
        return std::nullopt;
    return (*connection)->windowProperty((*connection)->root(), "_NET_ACTIVE_WINDOW");
}

bool isWindowMinimised(std::uint32_t window)
{
    auto connection = x11::Connection::open();
    return connection.ok() && apps::isMinimised(**connection, window);
}

QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace pw::test
