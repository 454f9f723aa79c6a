/*
 * Runs a dbus-daemon and a gnome-keyring-daemon of its own inside a temporary folder, so tests can
 * stop and restart the keyring without touching the session's. `start` comes first: it makes the
 * home and runtime folders, starts the bus, reads its address, opens `m_bus` and then calls
 * `startKeyring`. After that, `stopKeyring` and `startKeyring` may alternate, each waiting on
 * `m_bus` until the secrets bus name is released or taken. `environment` gives child processes the
 * same temporary HOME, XDG folders and bus address, so a restarted keyring finds the files it
 * wrote before.
 */
#include "PrivateKeyring.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gio/gio.h>

namespace pw::test {

PrivateKeyring::PrivateKeyring() = default;

PrivateKeyring::~PrivateKeyring()
{
    // The keyring is stopped first, while the bus is still up, because `stopKeyring` watches the
    // bus for its name to go; the connection is closed before the bus daemon is killed.
    stopKeyring();
    if (m_bus) {
        g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
        g_object_unref(m_bus);
    }
    if (m_busDaemon.state() != QProcess::NotRunning) {
        m_busDaemon.kill();
        m_busDaemon.waitForFinished();
    }
}

QProcessEnvironment PrivateKeyring::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every home and XDG folder lies under the temporary root, so the keyring's files and sockets
    // stay out of the real user's folders.
    const QString root = m_root.path();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/home/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/home/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/home/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return env;
}

bool PrivateKeyring::start()
{
    if (!m_root.isValid() || !QDir(m_root.path()).mkpath(QStringLiteral("home"))
        || !QDir(m_root.path()).mkpath(QStringLiteral("run"))) {
        m_problem = QStringLiteral("no temporary folder");
        return false;
    }
    // The runtime folder is made readable only by its owner, the mode the XDG base directory rules
    // ask for.
    QFile::setPermissions(m_root.path() + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // --nofork keeps the daemon a child of this QProcess, and --print-address=1 writes the bus
    // address on standard output, whose first line is read below.
    m_busDaemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=" POCKETWISP_SOURCE_DIR "/scripts/headless/isolated-session.conf"),
                       QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_busDaemon.waitForReadyRead(10000)) {
        m_problem = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    m_address = QString::fromUtf8(m_busDaemon.readLine().trimmed());

    GError* error = nullptr;
    // An address connection only joins the bus after authenticating and registering with it;
    // without MESSAGE_BUS_CONNECTION it could not call the bus itself, as `waitForKeyring` does.
    m_bus = g_dbus_connection_new_for_address_sync(
        m_address.toUtf8().constData(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!m_bus) {
        m_problem = QString::fromUtf8(error->message);
        g_error_free(error);
        return false;
    }
    // Without this, losing the connection when the bus daemon is killed would end the test
    // process.
    g_dbus_connection_set_exit_on_close(m_bus, FALSE);
    return startKeyring();
}

bool PrivateKeyring::startKeyring()
{
    m_keyring.setProcessEnvironment(environment());
    // Standard error is merged in, so the daemon's messages end up in `m_problem` when it fails.
    m_keyring.setProcessChannelMode(QProcess::MergedChannels);
    // --unlock makes the daemon read a password from standard input and unlock with it;
    // --foreground keeps it a child of this QProcess.
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
                     QStringLiteral("--foreground")});
    if (!m_keyring.waitForStarted(10000)) {
        m_problem = QStringLiteral("gnome-keyring-daemon did not start");
        return false;
    }
    // The password goes in on standard input, ended by its end.
    m_keyring.write("test");
    m_keyring.waitForBytesWritten(10000);
    // Closing the write channel sends end-of-input, which ends the password.
    m_keyring.closeWriteChannel();
    if (!waitForKeyring(true)) {
        m_problem = QStringLiteral("the keyring did not take its bus name: ") + QString::fromUtf8(m_keyring.readAll());
        return false;
    }
    return true;
}

bool PrivateKeyring::stopKeyring()
{
    // A keyring that is not running counts as stopped. Otherwise it gets 10 seconds after
    // termination before being killed, and the result is whether its bus name was released.
    if (m_keyring.state() == QProcess::NotRunning)
        return true;
    m_keyring.terminate();
    if (!m_keyring.waitForFinished(10000)) {
        m_keyring.kill();
        m_keyring.waitForFinished();
    }
    return waitForKeyring(false);
}

// Polls the bus until org.freedesktop.secrets is owned (or no longer owned).
bool PrivateKeyring::waitForKeyring(bool present)
{
    // Asks NameHasOwner every 20 ms for up to 20 seconds; a failed call is simply retried. While
    // waiting for the name to appear, a keyring that has already exited ends the wait at once with
    // false.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        GVariant* reply = g_dbus_connection_call_sync(
            m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, nullptr);
        if (reply) {
            gboolean owned = FALSE;
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
            if (bool(owned) == present)
                return true;
        }
        if (present && m_keyring.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return false;
}

} // namespace pw::test
