#include "DesktopSettingsPortal.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QMetaType>

#include <utility>

namespace pw {

namespace {
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
} // namespace

QVariant unwrapDBusVariant(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

DesktopSettingsPortal::DesktopSettingsPortal(QDBusConnection bus, QString service, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_service(std::move(service))
{
    if (!m_bus.isConnected())
        return;
    // QtDBus looks the slot's parameter types up by name, and QDBusVariant only has a name once
    // it is registered. Unless other D-Bus code happened to register it first, the connection
    // would fail quietly and no change of the desktop's settings would ever reach us.
    qRegisterMetaType<QDBusVariant>();
    if (!m_bus.connect(m_service, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                       SLOT(onSettingChanged(QString, QString, QDBusVariant))))
        qWarning("Cannot follow changes of the desktop's settings");
    // A portal that starts after us, or starts again, may hold values we never read.
    auto* starts = new QDBusServiceWatcher(m_service, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(starts, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        for (const Key& watched : std::as_const(m_watched))
            read(watched.first, watched.second, false);
    });
}

void DesktopSettingsPortal::watch(const QString& nameSpace, const QString& key)
{
    const Key wanted{nameSpace, key};
    if (m_watched.contains(wanted))
        return;
    m_watched.append(wanted);
    read(nameSpace, key, false);
}

std::optional<QVariant> DesktopSettingsPortal::value(const QString& nameSpace, const QString& key) const
{
    const auto found = m_values.constFind(Key{nameSpace, key});
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

void DesktopSettingsPortal::read(const QString& nameSpace, const QString& key, bool oldInterface)
{
    if (!m_bus.isConnected())
        return;
    // ReadOne came with version 2 of the interface; older portals only have Read.
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, portalPath, settingsInterface,
                                                       oldInterface ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
    call << nameSpace << key;
    const quint64 changesBefore = m_changes.value(Key{nameSpace, key});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, nameSpace, key, oldInterface, changesBefore](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (reply.isError()) {
                    if (!oldInterface && reply.error().type() == QDBusError::UnknownMethod)
                        read(nameSpace, key, true);
                    // Otherwise no portal, or no such setting: it stays unknown.
                    return;
                }
                // A change signal that arrived meanwhile is newer than this answer.
                if (m_changes.value(Key{nameSpace, key}) == changesBefore)
                    store(nameSpace, key, reply.value().variant());
            });
}

void DesktopSettingsPortal::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    const Key changed{nameSpace, key};
    if (!m_watched.contains(changed))
        return;
    ++m_changes[changed];
    store(nameSpace, key, value.variant());
}

void DesktopSettingsPortal::store(const QString& nameSpace, const QString& key, const QVariant& value)
{
    m_values.insert(Key{nameSpace, key}, unwrapDBusVariant(value));
    Q_EMIT settingChanged(nameSpace, key);
}

} // namespace pw
