#include "Appearance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

namespace pw {

namespace {

// POCKETWISP_APPEARANCE=light|dark stands for a desktop in that appearance, for the
// screenshot command and the end-to-end test; anything else leaves the desktop's own.
std::optional<Appearance> environmentAppearance()
{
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
    const bool paletteIsDark = QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    if (*appearance == Appearance::dark && !paletteIsDark)
        QGuiApplication::setPalette(darkPalette());
    else if (*appearance == Appearance::light && paletteIsDark)
        QGuiApplication::setPalette(QPalette(QColor(239, 239, 239)));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(applyEnvironmentPalette)

AppearanceSource& AppearanceSource::instance()
{
    static AppearanceSource source;
    return source;
}

Appearance AppearanceSource::current() const
{
    if (m_override)
        return *m_override;
    static const std::optional<Appearance> fromEnvironment = environmentAppearance();
    if (fromEnvironment)
        return *fromEnvironment;
    // Anything that is not clearly dark (a high-contrast light scheme, no palette at all)
    // counts as light.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

void AppearanceSource::setOverride(std::optional<Appearance> appearance)
{
    if (m_override == appearance)
        return;
    m_override = appearance;
    Q_EMIT appearanceChanged();
}

} // namespace pw
