#pragma once

#include "model/Result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace pw {

// What a reminder shows. The presenter decides how the desktop is asked to show it.
struct NotificationContent {
    QString title;
    QString body;   // plain text
    bool silent = true;
};

// The desktop's notification service, as reminders need it.
class NotificationPresenting : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NotificationPresenting() override = default;

    // Succeeds when a notification service answers in time.
    virtual QCoro::Task<VoidResult> checkAvailable() = 0;
    // Shows the notification now; gives the service's identifier for it.
    virtual QCoro::Task<Result<quint32>> show(NotificationContent content) = 0;
    virtual QCoro::Task<> close(quint32 id) = 0;
    // Names the running service instance (empty when none). Identifiers from an earlier
    // instance mean nothing to a later one.
    virtual QCoro::Task<QString> serverIdentity() = 0;

Q_SIGNALS:
    void actionInvoked(quint32 id, QString actionKey);
    void closed(quint32 id);
    // The service went away or was replaced: every identifier it gave is void.
    void serverReplaced();
};

} // namespace pw
