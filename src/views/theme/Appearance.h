#pragma once

#include <QObject>

#include <optional>

namespace pw {

enum class Appearance { light, dark };

// The desktop's light or dark appearance, asked at drawing time. Views repaint on
// appearanceChanged (and on the palette-change events Qt sends them anyway).
class AppearanceSource final : public QObject {
    Q_OBJECT

public:
    static AppearanceSource& instance();

    [[nodiscard]] Appearance current() const;
    // Fixes the appearance regardless of the desktop: tests and the screenshot command use it.
    void setOverride(std::optional<Appearance> appearance);

Q_SIGNALS:
    void appearanceChanged();

private:
    AppearanceSource() = default;

    std::optional<Appearance> m_override;
};

} // namespace pw
