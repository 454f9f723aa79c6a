#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

typedef struct _GDBusConnection GDBusConnection;

namespace pw::test {

// A session bus and a GNOME Keyring of their own (the "login" collection, unlocked with the
// password "test"), for tests that stop or restart the keyring: the session's own keyring is
// shared with every other test. The keyring's files live in a temporary HOME, so a restarted
// keyring finds the items it had.
class PrivateKeyring {
public:
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // False when the bus or the keyring did not come up; `problem()` says why.
    bool start();
    bool stopKeyring();
    bool startKeyring();

    const QString& problem() const { return m_problem; }
    // Our own connection to the private bus.
    GDBusConnection* bus() const { return m_bus; }
    // For a process that should use this bus and keyring.
    QProcessEnvironment environment() const;

private:
    bool waitForKeyring(bool present);

    QTemporaryDir m_root;
    QProcess m_busDaemon;
    QProcess m_keyring;
    QString m_address;
    GDBusConnection* m_bus = nullptr;
    QString m_problem;
};

} // namespace pw::test
