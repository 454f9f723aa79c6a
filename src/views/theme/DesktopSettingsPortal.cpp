#include "DesktopSettingsPortal.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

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
    if (m_bus.isConnected()) {
        m_bus.connect(m_service, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    }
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
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, nameSpace, key, oldInterface](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (reply.isError()) {
                    if (!oldInterface && reply.error().type() == QDBusError::UnknownMethod)
                        read(nameSpace, key, true);
                    // Otherwise no portal, or no such setting: it stays unknown.
                    return;
                }
                // A change signal that arrived meanwhile is newer than this answer.
                if (!m_values.contains(Key{nameSpace, key}))
                    store(nameSpace, key, reply.value().variant());
            });
}

void DesktopSettingsPortal::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    if (m_watched.contains(Key{nameSpace, key}))
        store(nameSpace, key, value.variant());
}

void DesktopSettingsPortal::store(const QString& nameSpace, const QString& key, const QVariant& value)
{
    m_values.insert(Key{nameSpace, key}, unwrapDBusVariant(value));
    Q_EMIT settingChanged(nameSpace, key);
}

} // namespace pw
