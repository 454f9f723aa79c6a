/*
 * Talks to the desktop notification server over D-Bus, sending each call asynchronously with
 * callTimeoutMs and awaiting it as a coroutine. A reply that is not a normal reply becomes an
 * error, or is ignored for close. The server's ActionInvoked and NotificationClosed signals are
 * passed on as this presenter's own signals, and the owner watcher turns a change away from an
 * existing owner into serverReplaced. show() asks for the server's capabilities before each
 * Notify, so the body is escaped only when that server reads markup.
 */
#include "FreedesktopNotifications.h"

#include "services/reminders/ReminderError.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace pw {

namespace {

// The well-known name, object path and interface of the notification server serve for method calls
// and signal subscriptions; the owner watcher follows the name alone.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage notificationsCall(const QString& method)
{
    return QDBusMessage::createMethodCall(service, objectPath, interface, method);
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject* parent)
    : NotificationPresenting(parent), m_bus(std::move(bus)),
      m_watcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    // The subscriptions match only on sender, path, interface and member. Every notification the
    // server reports is passed on with its id, unfiltered here.
    m_bus.connect(service, objectPath, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, objectPath, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    // WatchForOwnerChange reports the name being taken, released or handed over; onOwnerChanged
    // decides which of these count.
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &FreedesktopNotifications::onOwnerChanged);
}

QCoro::Task<VoidResult> FreedesktopNotifications::checkAvailable()
{
    // A disconnected bus cannot reach any server, so it is reported exactly like a missing one.
    if (!m_bus.isConnected())
        co_return ReminderError::noNotificationServer();
    // Asking the server itself (not only whether the name is owned) lets the bus start an
    // activatable one and shows that it answers.
    const QDBusPendingCall call = m_bus.asyncCall(notificationsCall(QStringLiteral("GetServerInformation")), callTimeoutMs);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return ReminderError::noNotificationServer();
    co_return VoidResult{};
}

QCoro::Task<Result<quint32>> FreedesktopNotifications::show(NotificationContent content)
{
    if (!m_bus.isConnected())
        co_return ReminderError::noNotificationServer();
    const QDBusConnection bus = m_bus;

    // Capabilities are asked before every notification, so a server that replaced the previous one
    // is judged on its own answer.
    const QDBusPendingCall capabilitiesCall = bus.asyncCall(notificationsCall(QStringLiteral("GetCapabilities")), callTimeoutMs);
    const QDBusMessage capabilities = co_await capabilitiesCall;
    if (capabilities.type() != QDBusMessage::ReplyMessage)
        co_return ReminderError::noNotificationServer();
    // A server with body markup would read "<" and "&" in a note as tags and entities.
    const bool markup = !capabilities.arguments().isEmpty()
        && capabilities.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
    const QString body = markup ? content.body.toHtmlEscaped() : content.body;

    // The desktop-entry hint ties the notification to the program's desktop entry by application
    // ID; suppress-sound is added only for silent content.
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral(POCKETWISP_APP_ID)}};
    if (content.silent)
        hints.insert(QStringLiteral("suppress-sound"), true);

    // The arguments follow the Notify signature in order. The actions list pairs the key "default"
    // with the label "Open"; a click comes back through ActionInvoked with that key.
    QDBusMessage notify = notificationsCall(QStringLiteral("Notify"));
    notify << QString::fromLatin1(applicationName)            // app_name
           << quint32(0)                                      // replaces_id: always a new one
           << QStringLiteral(POCKETWISP_APP_ID)               // app_icon: the desktop entry's icon name
           << content.title                                   // summary
           << body                                            // body
           << QStringList{QStringLiteral("default"), QStringLiteral("Open")}
           << hints
           << qint32(-1);                                     // expire_timeout: the server's default
    const QDBusPendingCall notifyCall = bus.asyncCall(notify, callTimeoutMs);
    const QDBusMessage reply = co_await notifyCall;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // These bus errors mean that nobody answered or the bus went away, so they count as no
        // server. Any other error name is the server's own refusal, and its message is passed on.
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")
            || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout")
            || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
            co_return ReminderError::noNotificationServer();
        co_return ReminderError::notificationRejected(reply.errorMessage());
    }
    bool ok = false;
    // The first reply argument is the new id. A missing or non-numeric argument leaves ok false,
    // and an id of 0 is refused as well.
    const quint32 id = reply.arguments().isEmpty() ? 0 : reply.arguments().constFirst().toUInt(&ok);
    if (!ok || id == 0)
        co_return ReminderError::notificationRejected(QStringLiteral("no notification identifier came back"));
    co_return id;
}

QCoro::Task<> FreedesktopNotifications::close(quint32 id)
{
    // Without a bus there is nothing to close, and close has no error to report.
    if (!m_bus.isConnected())
        co_return;
    QDBusMessage message = notificationsCall(QStringLiteral("CloseNotification"));
    message << id;
    const QDBusPendingCall call = m_bus.asyncCall(message, callTimeoutMs);
    // Already gone is as good as closed.
    (void)co_await call;
}

QCoro::Task<QString> FreedesktopNotifications::serverIdentity()
{
    if (!m_bus.isConnected())
        co_return QString();
    // Asks the bus daemon which unique connection currently owns the notification name. No bus, no
    // owner or no reply all give an empty string.
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    message << service;
    const QDBusPendingCall call = m_bus.asyncCall(message, callTimeoutMs);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return QString();
    co_return reply.arguments().constFirst().toString();
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& actionKey)
{
    Q_EMIT actionInvoked(id, actionKey);
}

// The close reason is dropped; listeners learn only the id.
void FreedesktopNotifications::onNotificationClosed(uint id, uint /*reason*/)
{
    Q_EMIT closed(id);
}

void FreedesktopNotifications::onOwnerChanged(const QString& /*service*/, const QString& oldOwner,
                                              const QString& /*newOwner*/)
{
    // An empty old owner means the name was just taken for the first time. A change away from an
    // existing owner, including the server leaving, counts as a replacement.
    if (!oldOwner.isEmpty())
        Q_EMIT serverReplaced();
}

} // namespace pw
