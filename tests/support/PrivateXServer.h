#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace pw::test {

// An Xvfb of the test's own on a free display number, for desktops the shared test session
// does not offer (no RandR, no window manager), for input that must not disturb other tests
// and for focus changes that other tests must not disturb. Stopped with the object.
class PrivateXServer {
public:
    struct Options {
        QSize size{1280, 800};
        QStringList extraArguments;   // e.g. {"-extension", "RANDR"}
        QList<QRect> monitors;        // split the screen into RandR monitors
        bool windowManager = false;   // start openbox and wait until it manages windows
    };

    // Nothing when it cannot start; `why` then says what failed.
    static std::unique_ptr<PrivateXServer> start(const Options& options, QString* why);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    [[nodiscard]] QByteArray displayName() const { return m_display; }
    [[nodiscard]] QProcessEnvironment environment() const;

    // Runs a command on this display to its end; true when it exits with 0.
    bool run(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;
    // Starts a long-running program on this display; stopped with the server at the latest.
    QProcess* launch(const QString& program, const QStringList& arguments);

    // Stops the X server now, as if the display went away.
    void kill();

private:
    PrivateXServer() = default;
    QProcess* startChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment, bool quiet);

    QTemporaryDir m_dir;
    QByteArray m_display;
    std::unique_ptr<QProcess> m_xvfb;
    std::vector<std::unique_ptr<QProcess>> m_children;
};

// Runs a command on the given display (the one $DISPLAY names when empty) to its end.
bool runOn(const QByteArray& display, const QString& program, const QStringList& arguments, int timeoutMs = 10000);

// Waits for a line on a child's standard output; empty on timeout or exit.
QByteArray readLine(QProcess& process, int timeoutMs = 10000);

// Makes a child that is about to start die with the test, even when the test is killed
// before it can clean up.
void diesWithTest(QProcess& process);

// Asks a child to end, and kills it when it does not.
void stopProcess(QProcess& process);

} // namespace pw::test
