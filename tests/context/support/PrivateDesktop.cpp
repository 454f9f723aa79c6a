/*
 * Test support for a private desktop. TestApplications points the XDG data variables at a
 * temporary tree and writes desktop entries into it. TestWindowClient starts the test window
 * program, waits for its "ready" line, and, when an EWMH window manager runs, also waits until the
 * manager lists every reported window. The free functions read or change the active window on the
 * current $DISPLAY through X11 and xdotool.
 */
#include "PrivateDesktop.h"

#include "platform/apps/WindowHints.h"
#include "platform/x11/Xcb.h"

#include <QDir>
#include <QFile>

namespace pw::test {

TestApplications::TestApplications()
{
    // If the temporary folder could not be made, the environment is left untouched; isValid
    // reports the failure.
    if (!m_root.isValid())
        return;
    QDir(m_root.path()).mkpath(QStringLiteral("data/applications"));
    QDir(m_root.path()).mkpath(QStringLiteral("system"));
    // install writes under data/applications, the applications folder of this data home.
    qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toLocal8Bit());
    // Only the test's own entries: the machine's installed applications stay out of sight.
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
    // A file that cannot be opened is skipped without any report.
    if (file.open(QIODevice::WriteOnly))
        file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

TestWindowClient::~TestWindowClient()
{
    if (m_process)
        stopProcess(*m_process);
}

bool TestWindowClient::start(const QStringList& arguments)
{
    // Each call replaces any earlier process object with a new one.
    m_process = std::make_unique<QProcess>();
    m_process->setStandardErrorFile(QProcess::nullDevice());
    diesWithTest(*m_process);
    m_process->start(testWindowProgram(), arguments);
    // Gives the program 5000 ms to start before giving up.
    if (!m_process->waitForStarted(5000))
        return false;
    QByteArray output;
    // Reads stdout in 20 ms slices and accumulates it, since "ready" may straddle reads. It stops
    // early when the program exits.
    const bool ready = waitUntil([&] {
        m_process->waitForReadyRead(20);
        output += m_process->readAllStandardOutput();
        return output.contains("ready\n") || m_process->state() == QProcess::NotRunning;
    });
    // An exit before printing "ready" counts as a failed start.
    if (!ready || !output.contains("ready\n"))
        return false;
    // Each "window <id>" line gives one id; mid(7) drops the prefix.
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("window "))
            m_windows.append(line.mid(7).toUInt());
    // Mapped means managed: the window manager lists it once it has taken it on (when
    // there is one).
    auto connection = x11::Connection::open();
    if (!connection.ok())
        return false;
    // Without an EWMH manager there is no client list to wait for, so being ready is enough.
    if (!(*connection)->hasEwmhWindowManager())
        return true;
    return waitUntil([&] {
        // Succeeds only once every reported window appears in _NET_CLIENT_LIST.
        const auto clients = (*connection)->windowList((*connection)->root(), "_NET_CLIENT_LIST");
        for (std::uint32_t w : m_windows)
            if (!clients.contains(w))
                return false;
        return true;
    });
}

QString testWindowProgram()
{
    // The path comes from the PW_TEST_WINDOW macro.
    return QStringLiteral(PW_TEST_WINDOW);
}

bool xdotool(const QStringList& arguments)
{
    return runOn({}, QStringLiteral("xdotool"), arguments);
}

std::optional<std::uint32_t> activeWindow()
{
    auto connection = x11::Connection::open();
    if (!connection.ok())
        return std::nullopt;
    return (*connection)->windowProperty((*connection)->root(), "_NET_ACTIVE_WINDOW");
}

bool activateAndWait(std::uint32_t window)
{
    // Each round checks, asks xdotool, then waits up to 500 ms, so a request that does not take
    // effect is sent again.
    return waitUntil([window] {
        if (activeWindow() == window)
            return true;
        xdotool({QStringLiteral("windowactivate"), QString::number(window)});
        return waitUntil([window] { return activeWindow() == window; }, std::chrono::milliseconds(500));
    });
}

bool isWindowMinimised(std::uint32_t window)
{
    auto connection = x11::Connection::open();
    // Without a connection the window counts as not minimised.
    return connection.ok() && apps::isMinimised(**connection, window);
}

QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts also drops the empty piece after a trailing newline.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace pw::test
