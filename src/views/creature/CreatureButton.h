#pragma once

#include "CreatureSprite.h"

#include <QAbstractButton>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace pw {

// The creature itself: a borderless button showing the mood's sprite, which grows a little
// while the pointer is over it. A press that travels at least dragThreshold points (on
// screen, so the panel moving underneath does not matter) becomes a drag instead of a click.
class CreatureButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr qreal dragThreshold = 6.0;
    static constexpr qreal hoverScale = 1.04;
    static constexpr int hoverDurationMs = 160;
    static constexpr int side = 72;
    static constexpr int spriteSide = 68;

    explicit CreatureButton(QWidget* parent = nullptr);

    void setMood(CreatureState mood);
    [[nodiscard]] CreatureState mood() const { return m_mood; }
    void setImageLookup(CreatureSprite::ImageLookup lookup);

    [[nodiscard]] bool isHovered() const { return m_hovered; }
    [[nodiscard]] qreal spriteScale() const { return m_scale; }
    [[nodiscard]] bool isDragging() const { return m_dragging; }

    // Called with the total translation (width to the right, height downward).
    std::function<void(QSizeF)> onDragChanged;
    std::function<void(QSizeF)> onDragEnded;

    [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;

private:
    void setHovered(bool hovered);
    void setSpriteScale(qreal scale);
    [[nodiscard]] QSizeF translationTo(const QPointF& globalPosition) const;

    CreatureState m_mood = CreatureState::idle;
    CreatureSprite::ImageLookup m_lookup;
    bool m_hovered = false;
    qreal m_scale = 1.0;
    QVariantAnimation* m_scaleAnimation;
    std::optional<QPointF> m_pressGlobal;
    bool m_dragging = false;
};

} // namespace pw
