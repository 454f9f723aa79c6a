#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

#include <optional>

namespace pw {

class DesktopSettingsPortal;

enum class Appearance { light, dark };

// The portal's colour-scheme values (org.freedesktop.appearance color-scheme).
enum class ColorSchemePreference : uint { noPreference = 0, dark = 1, light = 2 };

// Dark only when the desktop asks for dark, or, without such a request, when the window
// colour is dark. Everything else (a light request, no preference, a scheme this program
// does not know) is light unless the palette is dark.
[[nodiscard]] Appearance resolveAppearance(std::optional<uint> colorScheme, const QColor& windowColour);

// Reduce motion: an explicit environment setting (POCKETWISP_REDUCE_MOTION=1 or 0) wins,
// then the desktop's animation setting; off when neither is known.
[[nodiscard]] bool resolveReduceMotion(const QByteArray& environmentValue, std::optional<bool> animationsEnabled);

// The desktop's light or dark appearance and its reduce-motion setting, asked at drawing
// time. Views repaint on appearanceChanged (and on the palette-change events Qt sends them
// anyway); animations check reduceMotion() before they start.
class AppearanceSource final : public QObject {
    Q_OBJECT

public:
    static AppearanceSource& instance();

    [[nodiscard]] Appearance current() const;
    // Fixes the appearance regardless of the desktop: tests and the screenshot command use it.
    void setOverride(std::optional<Appearance> appearance);

    // The program asks for this once at start: Qt keeps its start-up palette when the desktop
    // switches between light and dark, so the standard widgets would stay in the old one.
    void setPaletteFollowsAppearance(bool follows);

    [[nodiscard]] bool reduceMotion() const;
    // Fixes the reduce-motion setting regardless of the desktop and the environment (tests).
    void setReduceMotionOverride(std::optional<bool> reduceMotion);

Q_SIGNALS:
    // Only when the resolved appearance actually changes.
    void appearanceChanged();
    void reduceMotionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AppearanceSource(QObject* parent);

    void refresh();
    void matchPalette(Appearance appearance);
    [[nodiscard]] std::optional<uint> portalColorScheme() const;

    DesktopSettingsPortal* m_portal = nullptr;
    std::optional<Appearance> m_override;
    bool m_paletteFollows = false;
    // The palette Qt started with, kept while a dark one stands in for it.
    std::optional<QPalette> m_startupPalette;
    std::optional<bool> m_reduceMotionOverride;
    Appearance m_lastAppearance = Appearance::light;
    bool m_lastReduceMotion = false;
};

// Shorthand for AppearanceSource::instance().reduceMotion().
[[nodiscard]] bool reduceMotion();

} // namespace pw
