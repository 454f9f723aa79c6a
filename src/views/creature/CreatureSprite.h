#pragma once

#include "model/CreatureState.h"

#include <QWidget>

namespace pw {

// One mood of the creature, drawn as sharp pixel art at any size. A missing sprite image
// falls back to the backpack symbol in the primary colour.
class CreatureSprite : public QWidget {
    Q_OBJECT

public:
    explicit CreatureSprite(CreatureState state = CreatureState::idle, QWidget* parent = nullptr);

    [[nodiscard]] CreatureState state() const { return m_state; }
    void setState(CreatureState state);

    // The resource path of a mood's image.
    [[nodiscard]] static QString resourcePath(CreatureState state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CreatureState m_state;
};

} // namespace pw
