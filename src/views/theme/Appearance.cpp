#include "Appearance.h"

#include "DesktopSettingsPortal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

namespace pw {

namespace {
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
const char* const reduceMotionVariable = "POCKETWISP_REDUCE_MOTION";

QColor paletteWindowColour()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QColor(Qt::white);
    return QGuiApplication::palette().color(QPalette::Window);
}
} // namespace

Appearance resolveAppearance(std::optional<uint> colorScheme, const QColor& windowColour)
{
    if (colorScheme == static_cast<uint>(ColorSchemePreference::dark))
        return Appearance::dark;
    if (colorScheme == static_cast<uint>(ColorSchemePreference::light))
        return Appearance::light;
    return windowColour.isValid() && windowColour.lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

bool resolveReduceMotion(const QByteArray& environmentValue, std::optional<bool> animationsEnabled)
{
    const QByteArray setting = environmentValue.trimmed().toLower();
    if (setting == "1" || setting == "true" || setting == "yes" || setting == "on")
        return true;
    if (setting == "0" || setting == "false" || setting == "no" || setting == "off")
        return false;
    return animationsEnabled.has_value() && !*animationsEnabled;
}

AppearanceSource& AppearanceSource::instance()
{
    // Owned by the application so its bus connection goes away before the bus does.
    static QPointer<AppearanceSource> source;
    if (!source)
        source = new AppearanceSource(QCoreApplication::instance());
    return *source;
}

AppearanceSource::AppearanceSource(QObject* parent)
    : QObject(parent)
{
    if (parent) {
        parent->installEventFilter(this);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            m_portal = new DesktopSettingsPortal(bus, DesktopSettingsPortal::defaultService, this);
            connect(m_portal, &DesktopSettingsPortal::settingChanged, this, &AppearanceSource::refresh);
            m_portal->watch(appearanceNamespace, colorSchemeKey);
            m_portal->watch(interfaceNamespace, animationsKey);
        }
    }
    m_lastAppearance = current();
    m_lastReduceMotion = reduceMotion();
}

std::optional<uint> AppearanceSource::portalColorScheme() const
{
    if (!m_portal)
        return std::nullopt;
    const std::optional<QVariant> scheme = m_portal->value(appearanceNamespace, colorSchemeKey);
    bool isNumber = false;
    const uint value = scheme ? scheme->toUInt(&isNumber) : 0;
    return isNumber ? std::optional<uint>(value) : std::nullopt;
}

Appearance AppearanceSource::current() const
{
    if (m_override)
        return *m_override;
    return resolveAppearance(portalColorScheme(), paletteWindowColour());
}

void AppearanceSource::setOverride(std::optional<Appearance> appearance)
{
    m_override = appearance;
    refresh();
}

bool AppearanceSource::reduceMotion() const
{
    if (m_reduceMotionOverride)
        return *m_reduceMotionOverride;
    std::optional<bool> animations;
    if (m_portal) {
        if (const std::optional<QVariant> enabled = m_portal->value(interfaceNamespace, animationsKey);
            enabled && enabled->metaType() == QMetaType::fromType<bool>())
            animations = enabled->toBool();
    }
    return resolveReduceMotion(qgetenv(reduceMotionVariable), animations);
}

void AppearanceSource::setReduceMotionOverride(std::optional<bool> reduceMotion)
{
    m_reduceMotionOverride = reduceMotion;
    refresh();
}

bool AppearanceSource::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::ApplicationPaletteChange)
        refresh();
    return QObject::eventFilter(watched, event);
}

void AppearanceSource::refresh()
{
    if (const Appearance now = current(); now != m_lastAppearance) {
        m_lastAppearance = now;
        Q_EMIT appearanceChanged();
    }
    if (const bool now = reduceMotion(); now != m_lastReduceMotion) {
        m_lastReduceMotion = now;
        Q_EMIT reduceMotionChanged();
    }
}

bool reduceMotion()
{
    return AppearanceSource::instance().reduceMotion();
}

} // namespace pw
