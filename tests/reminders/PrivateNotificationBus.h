#pragma once

#include "support/Await.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace pw::test {

// One Notify request as the notification server received it.
struct NotifyCall {
    QString appName;
    quint32 replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    qint32 expireTimeout = 0;
};

// A private session bus of this test alone (nothing auto-activated), optionally with
// python-dbusmock's notification server on it, so that parallel tests never share a server
// or its call log.
class PrivateNotificationBus {
public:
    // capabilities: the server's GetCapabilities answer; nullopt starts no server at all.
    explicit PrivateNotificationBus(std::optional<QString> capabilities = QStringLiteral("body actions persistence"));
    ~PrivateNotificationBus();
    PrivateNotificationBus(const PrivateNotificationBus&) = delete;
    PrivateNotificationBus& operator=(const PrivateNotificationBus&) = delete;

    // Empty when the bus (and the server, if asked for) came up; otherwise why not.
    [[nodiscard]] const QString& failure() const { return m_failure; }
    [[nodiscard]] QDBusConnection connection() const;

    QList<NotifyCall> notifyCalls() const;
    QList<quint32> closeCalls() const;
    // Sends a signal from the server's object, as the server would.
    void emitSignal(const QString& name, const QString& signature, const QVariantList& args) const;
    void emitActionInvoked(quint32 id, const QString& actionKey) const;
    void emitNotificationClosed(quint32 id) const;

    // Stops the server and starts a new one, as a desktop restarting its notification
    // daemon would; the new one numbers notifications from 1 again.
    bool restartServer(const QString& capabilities = QStringLiteral("body actions persistence"));
    void stopServer();
    // Takes the server's name with a process that never answers a call (a hung server).
    bool startSilentServer();

private:
    bool startServer();
    QVariantList methodCalls(const QString& method) const;

    QTemporaryDir m_dir;
    QString m_connectionName;
    std::optional<QString> m_capabilities;
    std::unique_ptr<QProcess> m_daemon;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_silent;
    QString m_address;
    QString m_failure;
};

} // namespace pw::test
