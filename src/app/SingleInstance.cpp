/*
 * Keeps a single running copy on the session bus. claim() first exports this object at the path
 * derived from the ID, then asks for the ID as a bus name with no queueing and no replacement. The
 * owner keeps both until it is destroyed. A process that loses withdraws its object and calls
 * Activate on the owner, waiting up to ten seconds. The exported slots all lead to requested(),
 * which waits for the event loop and then either runs the handler or sets a pending flag that
 * setActivationHandler consumes.
 */
#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTimer>

namespace pw {

namespace {

constexpr int forwardTimeoutMs = 10'000;
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");

} // namespace

SingleInstance::SingleInstance(QString applicationId, QObject* parent)
    : QObject(parent), m_applicationId(std::move(applicationId))
{
}

SingleInstance::~SingleInstance()
{
    // Only the owner registered anything, so every other outcome skips the bus here.
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(m_applicationId);
    bus.unregisterObject(objectPathFor(m_applicationId));
}

QString SingleInstance::objectPathFor(const QString& applicationId)
{
    // Example: the ID a.b-c becomes /a/b_c.
    QString path = QLatin1Char('/') + applicationId;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

SingleInstance::Claim SingleInstance::claim(QString* errorText)
{
    // Every failure still lets the program run; it is reported as alone, with the reason written
    // to errorText.
    auto fail = [errorText](const QString& text) {
        if (errorText)
            *errorText = text;
        return Claim::alone;
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail(QStringLiteral("No session bus: %1").arg(bus.lastError().message()));

    // The object answers before the name is visible, so no caller ever finds the name
    // without it.
    const QString path = objectPathFor(m_applicationId);
    if (!bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots))
        return fail(QStringLiteral("The object path %1 is taken in this process.").arg(path));

    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        m_applicationId, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registered = true;
        return Claim::owner;
    }
    // Every outcome except owning the name withdraws the object, so the path is free again in this
    // process.
    bus.unregisterObject(path);
    if (!reply.isValid())
        return fail(reply.error().message());

    QDBusMessage activate = QDBusMessage::createMethodCall(m_applicationId, path, applicationInterface,
                                                           QStringLiteral("Activate"));
    // Activate takes one platform-data dictionary; an empty one is sent.
    activate << QVariantMap{};
    // Blocks for up to 10 seconds. Any error reply, including a timeout, is reported as
    // unanswered.
    const QDBusMessage answer = bus.call(activate, QDBus::Block, forwardTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        if (errorText)
            *errorText = QStringLiteral("Pocketwisp is already running but did not answer: %1").arg(answer.errorMessage());
        return Claim::unanswered;
    }
    return Claim::forwarded;
}

void SingleInstance::setActivationHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
    // A request that arrived with no handler runs once here, and only if the new handler is
    // non-empty.
    if (m_pending && m_handler) {
        m_pending = false;
        m_handler();
    }
}

void SingleInstance::Activate(const QVariantMap&)
{
    requested();
}

void SingleInstance::Open(const QStringList&, const QVariantMap&)
{
    requested();
}

void SingleInstance::ActivateAction(const QString&, const QVariantList&, const QVariantMap&)
{
    requested();
}

void SingleInstance::requested()
{
    // The caller waits for the reply: answer first, come forward right after.
    QTimer::singleShot(0, this, [this] {
        // Without a handler the request is remembered as a single flag, so several early requests
        // lead to one run.
        if (m_handler)
            m_handler();
        else
            m_pending = true;
    });
}

} // namespace pw
