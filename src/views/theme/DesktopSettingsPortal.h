#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace pw {

// Reads and follows settings of the desktop portal (org.freedesktop.portal.Settings): the
// colour scheme and the animation setting. Every read is asynchronous, so a portal that is
// slow to start never holds up the program; until it answers, a setting is unknown. A portal
// that appears later, or starts again, is read anew.
class DesktopSettingsPortal final : public QObject {
    Q_OBJECT

public:
    static inline const QString defaultService = QStringLiteral("org.freedesktop.portal.Desktop");

    explicit DesktopSettingsPortal(QDBusConnection bus, QString service = defaultService, QObject* parent = nullptr);

    // Asks for the setting's value now and keeps it up to date from then on.
    void watch(const QString& nameSpace, const QString& key);
    [[nodiscard]] std::optional<QVariant> value(const QString& nameSpace, const QString& key) const;

Q_SIGNALS:
    void settingChanged(const QString& nameSpace, const QString& key);

private Q_SLOTS:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    using Key = QPair<QString, QString>;

    void read(const QString& nameSpace, const QString& key, bool oldInterface);
    void store(const QString& nameSpace, const QString& key, const QVariant& value);

    QDBusConnection m_bus;
    QString m_service;
    QHash<Key, QVariant> m_values;
    QList<Key> m_watched;
    // Change signals seen per setting, so an older answer to a read never overwrites a change.
    QHash<Key, quint64> m_changes;
};

// A D-Bus value with its variant wrappers taken off (the portal's older Read wraps twice).
QVariant unwrapDBusVariant(QVariant value);

} // namespace pw
