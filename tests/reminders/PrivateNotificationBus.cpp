/*
 * Runs a private D-Bus session daemon and, optionally, a python-dbusmock notification server on
 * it, so tests can drive desktop notifications away from the user's session. The constructor
 * starts dbus-daemon, reads its address and connects under a unique name, and it starts the mock
 * when capabilities are given. If any step fails, it leaves a message in m_failure and stops.
 * Tests read recorded Notify and CloseNotification calls, emit ActionInvoked and
 * NotificationClosed signals, restart the mock, or start a silent name owner. The destructor stops
 * every process it started.
 */
#include "PrivateNotificationBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QUuid>

namespace pw::test {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

} // namespace

// A random connection name keeps several buses in one process from sharing Qt's named connection.
PrivateNotificationBus::PrivateNotificationBus(std::optional<QString> capabilities)
    : m_connectionName(QStringLiteral("reminders-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_capabilities(std::move(capabilities))
{
    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    // --print-address=1 writes the bus address to standard output, and --nofork keeps the daemon
    // as this child so it can be terminated later.
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=" POCKETWISP_SOURCE_DIR "/scripts/headless/isolated-session.conf"),
                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon->waitForStarted(10000)) {
        m_failure = QStringLiteral("dbus-daemon did not start: ") + m_daemon->errorString();
        return;
    }
    if (!waitUntil([this] { return m_daemon->canReadLine(); }, std::chrono::milliseconds(15000))) {
        m_failure = QStringLiteral("dbus-daemon printed no address");
        return;
    }
    // The first line printed is the address that clients connect to.
    m_address = QString::fromUtf8(m_daemon->readLine()).trimmed();
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!bus.isConnected()) {
        m_failure = QStringLiteral("cannot connect to ") + m_address;
        return;
    }
    // startServer always creates m_server, but the check keeps this line valid if it ever returns
    // early; the mock's standard error explains most failures.
    if (m_capabilities && !startServer())
        m_failure = QStringLiteral("the notification mock did not come up: ")
            + QString::fromUtf8(m_server ? m_server->readAllStandardError() : QByteArray());
}

PrivateNotificationBus::~PrivateNotificationBus()
{
    // The Qt connection is dropped first, then the mock processes, and the daemon last; each
    // process gets a 5 s grace before being killed.
    QDBusConnection::disconnectFromBus(m_connectionName);
    stopServer();
    if (m_silent && m_silent->state() != QProcess::NotRunning) {
        m_silent->kill();
        m_silent->waitForFinished(5000);
    }
    if (m_daemon && m_daemon->state() != QProcess::NotRunning) {
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(5000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(5000);
        }
    }
}

QDBusConnection PrivateNotificationBus::connection() const
{
    return QDBusConnection(m_connectionName);
}

bool PrivateNotificationBus::startServer()
{
    m_server = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the private bus address so that it registers there and not on the user's
    // session.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_server->setProcessEnvironment(env);
    // The capabilities text is placed unescaped inside the JSON parameter string, and calls are
    // logged to notify.log in m_dir.
    const QString parameters = QStringLiteral(R"({"capabilities": "%1"})").arg(*m_capabilities);
    m_server->start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                     QStringLiteral("notification_daemon"), QStringLiteral("-p"), parameters, QStringLiteral("-l"),
                     m_dir.filePath(QStringLiteral("notify.log"))});
    if (!m_server->waitForStarted(10000))
        return false;
    const QDBusConnection bus = connection();
    // The mock counts as ready only while it is still running and its name is registered on the
    // private bus, within 20 s.
    return waitUntil(
        [&bus, this] {
            return m_server->state() == QProcess::Running && bus.interface()->isServiceRegistered(service).value();
        },
        std::chrono::milliseconds(20000));
}

// Starts a process that takes the notification name, answers nothing, and exits after 120 s, so
// calls sent to it block until their timeout.
bool PrivateNotificationBus::startSilentServer()
{
    m_silent = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_silent->setProcessEnvironment(env);
    // Owns the name but runs no main loop, so calls queue up unanswered.
    m_silent->start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import dbus, time\n"
                                    "bus = dbus.SessionBus()\n"
                                    "bus.request_name('org.freedesktop.Notifications')\n"
                                    "time.sleep(120)\n")});
    if (!m_silent->waitForStarted(10000))
        return false;
    const QDBusConnection bus = connection();
    return waitUntil([&bus] { return bus.interface()->isServiceRegistered(service).value(); }, std::chrono::milliseconds(20000));
}

void PrivateNotificationBus::stopServer()
{
    if (!m_server || m_server->state() == QProcess::NotRunning)
        return;
    m_server->terminate();
    if (!m_server->waitForFinished(5000)) {
        m_server->kill();
        m_server->waitForFinished(5000);
    }
}

bool PrivateNotificationBus::restartServer(const QString& capabilities)
{
    stopServer();
    m_capabilities = capabilities;
    const QDBusConnection bus = connection();
    // The old owner's name must disappear first; otherwise the readiness check in startServer
    // could succeed against the old process.
    if (!waitUntil([&bus] { return !bus.interface()->isServiceRegistered(service).value(); }, std::chrono::milliseconds(10000)))
        return false;
    return startServer();
}

// Asks the mock for the recorded calls of one method and returns one argument list per call. The
// result is empty when the reply is an error or carries no arguments.
QVariantList PrivateNotificationBus::methodCalls(const QString& method) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, mockInterface, QStringLiteral("GetMethodCalls"));
    call << method;
    const QDBusMessage reply = connection().call(call, QDBus::Block, 10000);
    QVariantList calls;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    // a(tav): one (timestamp, arguments) pair per call
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        // The timestamp must be read to step past it, but it is discarded.
        quint64 timestamp = 0;
        QVariantList args;
        list.beginStructure();
        list >> timestamp >> args;
        list.endStructure();
        calls.append(QVariant(args));
    }
    list.endArray();
    return calls;
}

QList<NotifyCall> PrivateNotificationBus::notifyCalls() const
{
    QList<NotifyCall> result;
    for (const QVariant& entry : methodCalls(QStringLiteral("Notify"))) {
        const QVariantList a = entry.toList();
        // Notify takes eight arguments, so any entry of another size is skipped.
        if (a.size() != 8)
            continue;
        NotifyCall n;
        n.appName = a[0].toString();
        n.replacesId = a[1].toUInt();
        n.appIcon = a[2].toString();
        n.summary = a[3].toString();
        n.body = a[4].toString();
        n.actions = a[5].toStringList();
        // Hints may still be marshalled as a QDBusArgument, which qdbus_cast unpacks into a map.
        n.hints = a[6].canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(a[6].value<QDBusArgument>())
                                                   : a[6].toMap();
        n.expireTimeout = a[7].toInt();
        result.append(n);
    }
    return result;
}

QList<quint32> PrivateNotificationBus::closeCalls() const
{
    QList<quint32> result;
    for (const QVariant& entry : methodCalls(QStringLiteral("CloseNotification"))) {
        const QVariantList a = entry.toList();
        // The first argument is the notification id; entries without arguments are skipped.
        if (!a.isEmpty())
            result.append(a[0].toUInt());
    }
    return result;
}

void PrivateNotificationBus::emitSignal(const QString& name, const QString& signature, const QVariantList& args) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, mockInterface, QStringLiteral("EmitSignal"));
    // The arguments travel as "av"; the mock re-types them by the signature.
    call << service << name << signature << QVariant::fromValue(args);
    // Blocks for up to 10 s; the reply is ignored, so a failed emit is not reported.
    connection().call(call, QDBus::Block, 10000);
}

void PrivateNotificationBus::emitActionInvoked(quint32 id, const QString& actionKey) const
{
    emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {QVariant::fromValue(id), actionKey});
}

void PrivateNotificationBus::emitNotificationClosed(quint32 id) const
{
    // Signature "uu" carries the notification id and the close reason 2.
    emitSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"), {QVariant::fromValue(id), QVariant::fromValue(2u)});
}

} // namespace pw::test
