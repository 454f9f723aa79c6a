#pragma once

#include "support/Await.h"
#include "support/PrivateXServer.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>

namespace pw::test {

// The installed applications a test sees: private XDG data folders with desktop entries.
// Must be set up before the process first asks GIO about applications (GLib reads the
// folders' locations once).
class TestApplications {
public:
    TestApplications();
    [[nodiscard]] bool isValid() const { return m_root.isValid(); }
    [[nodiscard]] QString path(const QString& name) const { return m_root.filePath(name); }

    // Writes <id>.desktop; extra lines are appended as they are.
    void install(const QString& id, const QString& name, const QStringList& exec, const QStringList& extraLines = {});

private:
    QTemporaryDir m_root;
};

// One running pw_test_window.
class TestWindowClient {
public:
    TestWindowClient() = default;
    ~TestWindowClient();
    TestWindowClient(const TestWindowClient&) = delete;
    TestWindowClient& operator=(const TestWindowClient&) = delete;

    // Starts the client and waits until its windows are mapped and it is ready.
    bool start(const QStringList& arguments);
    [[nodiscard]] const QList<std::uint32_t>& windows() const { return m_windows; }
    [[nodiscard]] std::uint32_t window() const { return m_windows.value(0); }
    [[nodiscard]] qint64 processId() const { return m_process ? m_process->processId() : 0; }

private:
    std::unique_ptr<QProcess> m_process;
    QList<std::uint32_t> m_windows;
};

// Path of the test client program.
QString testWindowProgram();

// Runs xdotool on the current $DISPLAY; true when it succeeded.
bool xdotool(const QStringList& arguments);

// Reads the root window's _NET_ACTIVE_WINDOW on the current $DISPLAY.
std::optional<std::uint32_t> activeWindow();
// Asks the window manager on the current $DISPLAY to activate the window until it is active.
bool activateAndWait(std::uint32_t window);
// True when the window manager shows the window minimised.
bool isWindowMinimised(std::uint32_t window);

// Lines of a text file (empty when it does not exist).
QStringList fileLines(const QString& path);

} // namespace pw::test
