#include "Appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace pw {

AppearanceSource& AppearanceSource::instance()
{
    static AppearanceSource source;
    return source;
}

Appearance AppearanceSource::current() const
{
    if (m_override)
        return *m_override;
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
