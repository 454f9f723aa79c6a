#pragma once

#include "model/CreatureState.h"

#include <QWidget>

#include <functional>

class QPainter;

namespace pw {

// One mood of the creature, drawn as sharp pixel art at any size. A missing or unreadable
// sprite image falls back to the backpack symbol in the primary colour. The sprite is
// hidden from accessibility: whatever shows it carries the label.
class CreatureSprite : public QWidget {
    Q_OBJECT

public:
    // Where a mood's image is looked up (a resource path by default).
    using ImageLookup = std::function<QString(CreatureState)>;

    explicit CreatureSprite(CreatureState state = CreatureState::idle, QWidget* parent = nullptr);

    [[nodiscard]] CreatureState state() const { return m_state; }
    void setState(CreatureState state);

    void setImageLookup(ImageLookup lookup);

    [[nodiscard]] QSize sizeHint() const override { return {68, 68}; }

    // The resource path of a mood's image.
    [[nodiscard]] static QString resourcePath(CreatureState state);
    // The mood's image, or a null image when it is missing or unreadable.
    [[nodiscard]] static QImage moodImage(CreatureState state, const ImageLookup& lookup = {});
    // Draws a mood fitted into the space; false when the fallback symbol was drawn.
    static bool paintMood(QPainter& painter, const QRectF& space, CreatureState state,
                          const ImageLookup& lookup = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CreatureState m_state;
    ImageLookup m_lookup;
};

} // namespace pw
