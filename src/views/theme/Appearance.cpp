/*
 * Decides whether the program uses its light or dark look and whether it reduces motion. For the
 * appearance, an in-process override wins first, then an environment variable, then the desktop
 * settings portal on the session bus, then the palette's window colour. AppearanceSource is a
 * single object owned by the application. It watches the portal's colour-scheme and animation keys
 * and the application's palette-change events. Each of these, and each override setter, runs
 * refresh. refresh compares the resolved values with the last ones and emits a signal only when a
 * value differs. On request it also swaps the application palette, keeping the replaced palette so
 * it can be restored.
 */
#include "Appearance.h"

#include "DesktopSettingsPortal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <utility>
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
    // Without a GUI application there is no palette, so white is used, and white resolves to
    // light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QColor(Qt::white);
    return QGuiApplication::palette().color(QPalette::Window);
}

// POCKETWISP_APPEARANCE=light|dark stands for a desktop in that appearance, for the
// screenshot command and the end-to-end test; anything else leaves the desktop's own.
std::optional<Appearance> environmentAppearance()
{
    // Trimmed and lowercased first, so " Dark " counts as dark.
    const QByteArray value = qgetenv("POCKETWISP_APPEARANCE").trimmed().toLower();
    if (value == "dark")
        return Appearance::dark;
    if (value == "light")
        return Appearance::light;
    return std::nullopt;
}

QPalette darkPalette()
{
    const QColor window(42, 41, 39);
    const QColor base(31, 30, 28);
    const QColor button(53, 51, 47);
    const QColor ink(236, 232, 225);
    const QColor faded(125, 120, 112);
    QPalette palette(ink, button, button.lighter(140), base.darker(120), window.darker(110), ink, QColor(255, 141, 141),
                     base, window);
    palette.setColor(QPalette::AlternateBase, QColor(47, 46, 43));
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::ToolTipBase, button);
    palette.setColor(QPalette::ToolTipText, ink);
    palette.setColor(QPalette::PlaceholderText, QColor(154, 149, 140));
    palette.setColor(QPalette::Highlight, QColor(90, 111, 199));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(158, 172, 255));
    palette.setColor(QPalette::LinkVisited, QColor(190, 170, 255));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faded);
    return palette;
}

// A desktop in the chosen appearance also hands the program a palette to match, so the
// standard widgets agree with the theme's colours. Runs as the application object is built,
// before any window exists.
void applyEnvironmentPalette()
{
    const auto appearance = environmentAppearance();
    if (!appearance || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Lightness below 0.5 counts as dark. The palette changes only when it disagrees with the
    // requested appearance.
    const bool paletteIsDark = QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    if (*appearance == Appearance::dark && !paletteIsDark)
        QGuiApplication::setPalette(darkPalette());
    else if (*appearance == Appearance::light && paletteIsDark)
        QGuiApplication::setPalette(QPalette(QColor(239, 239, 239)));
}
} // namespace

// Registers applyEnvironmentPalette to run once the application object has been constructed.
Q_COREAPP_STARTUP_FUNCTION(applyEnvironmentPalette)

Appearance resolveAppearance(std::optional<uint> colorScheme, const QColor& windowColour)
{
    // A scheme value equal to dark or light wins. No value, or any other value, falls back to the
    // colour: lightness below 0.5 gives dark, and an invalid colour gives light.
    if (colorScheme == static_cast<uint>(ColorSchemePreference::dark))
        return Appearance::dark;
    if (colorScheme == static_cast<uint>(ColorSchemePreference::light))
        return Appearance::light;
    return windowColour.isValid() && windowColour.lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

bool resolveReduceMotion(const QByteArray& environmentValue, std::optional<bool> animationsEnabled)
{
    // An explicit word wins in either direction; for example "  YES " becomes "yes" and gives
    // true. Anything else, including unset, defers to the portal. There only animations reported
    // off mean reduce motion, and an unknown setting means false.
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
    // Created again if the previous instance was destroyed. Without an application object it has
    // no parent.
    if (!source)
        source = new AppearanceSource(QCoreApplication::instance());
    return *source;
}

AppearanceSource::AppearanceSource(QObject* parent)
    : QObject(parent)
{
    // Without a parent there is no event filter and no portal. Values then come from overrides,
    // the environment and the palette only.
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
    // Records the starting values, so refresh signals only later changes.
    m_lastAppearance = current();
    m_lastReduceMotion = reduceMotion();
}

std::optional<uint> AppearanceSource::portalColorScheme() const
{
    if (!m_portal)
        return std::nullopt;
    const std::optional<QVariant> scheme = m_portal->value(appearanceNamespace, colorSchemeKey);
    bool isNumber = false;
    // A missing value leaves isNumber false, so it gives nullopt and is not read as a real 0.
    const uint value = scheme ? scheme->toUInt(&isNumber) : 0;
    return isNumber ? std::optional<uint>(value) : std::nullopt;
}

Appearance AppearanceSource::current() const
{
    if (m_override)
        return *m_override;
    // Read once per process, so later changes to the variable are not seen.
    static const std::optional<Appearance> fromEnvironment = environmentAppearance();
    if (fromEnvironment)
        return *fromEnvironment;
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
        // Only an actual boolean counts; a value of any other type leaves the setting unknown.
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
    // Refreshes on palette changes of the application object only. It never consumes the event.
    if (watched == parent() && event->type() == QEvent::ApplicationPaletteChange)
        refresh();
    return QObject::eventFilter(watched, event);
}

void AppearanceSource::setPaletteFollowsAppearance(bool follows)
{
    m_paletteFollows = follows;
    if (follows)
        matchPalette(current());
}

void AppearanceSource::matchPalette(Appearance appearance)
{
    if (!m_paletteFollows || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Before going dark it saves the palette it replaces. Going light restores that palette once
    // and only if one was saved, so a palette that was dark from the start is left alone.
    const bool paletteIsDark = paletteWindowColour().lightnessF() < 0.5;
    if (appearance == Appearance::dark && !paletteIsDark) {
        m_startupPalette = QGuiApplication::palette();
        QGuiApplication::setPalette(darkPalette());
    } else if (appearance == Appearance::light && paletteIsDark && m_startupPalette) {
        QGuiApplication::setPalette(*std::exchange(m_startupPalette, std::nullopt));
    }
}

void AppearanceSource::refresh()
{
    // Each value is compared with its last one on its own, so one refresh may emit both signals,
    // one of them or neither.
    if (const Appearance now = current(); now != m_lastAppearance) {
        m_lastAppearance = now;
        matchPalette(now);
        Q_EMIT appearanceChanged();
    }
    if (const bool now = reduceMotion(); now != m_lastReduceMotion) {
        m_lastReduceMotion = now;
        Q_EMIT reduceMotionChanged();
    }
}

// Goes through the single instance, which is created on first use.
bool reduceMotion()
{
    return AppearanceSource::instance().reduceMotion();
}

} // namespace pw
