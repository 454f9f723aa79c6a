#pragma once

#include "services/reminders/NotificationPresenting.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

namespace pw {

// org.freedesktop.Notifications on a D-Bus connection (the session bus in the program).
// Every call carries a short timeout so that a missing or stuck server is an error, never
// a hang.
class FreedesktopNotifications final : public NotificationPresenting {
    Q_OBJECT
public:
    static constexpr int callTimeoutMs = 3000;
    static constexpr const char* applicationName = "Pocketwisp";

    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    QCoro::Task<VoidResult> checkAvailable() override;
    QCoro::Task<Result<quint32>> show(NotificationContent content) override;
    QCoro::Task<> close(quint32 id) override;
    QCoro::Task<QString> serverIdentity() override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);
    void onOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
};

} // namespace pw
