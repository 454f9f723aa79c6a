/*
 * Shows the creature's sprite for the current mood as a fixed-size button and turns left-button
 * presses into either a click or a drag. A QVariantAnimation eases a scale factor toward
 * hoverScale when the pointer enters and back to 1 when it leaves. paintEvent scales the painter
 * about the centre by that factor and lets CreatureSprite::paintMood draw into a spriteSide
 * square. A press records the global point, each move is measured against it, and the release
 * chooses between click() and the drag callbacks before clearing the press. While reduced motion
 * is on, the scale stays at 1.
 */
#include "CreatureButton.h"

#include "views/theme/Appearance.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <utility>

namespace pw {

namespace {
// The usual "ease out" timing curve (0, 0, 0.58, 1).
QEasingCurve easeOut()
{
    // A cubic Bézier from (0,0) to (1,1) with control points (0,0) and (0.58,1): it moves fast at
    // first and slows into the end value.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}
} // namespace

CreatureButton::CreatureButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_scaleAnimation(new QVariantAnimation(this))
{
    // The 72-point square leaves 2 points on each side of the 68-point sprite, and at hoverScale
    // 1.04 the sprite grows to about 70.7 points, so it still fits.
    setFixedSize(side, side);
    setAttribute(Qt::WA_Hover);
    m_scaleAnimation->setDuration(hoverDurationMs);
    m_scaleAnimation->setEasingCurve(easeOut());
    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setSpriteScale(value.toReal()); });
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));
    // Turning reduced motion on mid-animation stops the animation and snaps the sprite back, so it
    // is not left part-grown.
    connect(&AppearanceSource::instance(), &AppearanceSource::reduceMotionChanged, this, [this] {
        if (reduceMotion()) {
            m_scaleAnimation->stop();
            setSpriteScale(1.0);
        }
    });
}

void CreatureButton::setMood(CreatureState mood)
{
    if (m_mood == mood)
        return;
    m_mood = mood;
    update();
}

void CreatureButton::setImageLookup(CreatureSprite::ImageLookup lookup)
{
    m_lookup = std::move(lookup);
    update();
}

void CreatureButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    const QRectF sprite(centre.x() - spriteSide / 2.0, centre.y() - spriteSide / 2.0, spriteSide, spriteSide);
    CreatureSprite::paintMood(painter, sprite, m_mood, m_lookup);
}

void CreatureButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void CreatureButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void CreatureButton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    const qreal target = hovered && !reduceMotion() ? hoverScale : 1.0;
    // Stopping first lets the new animation start from whatever scale the old one reached, so a
    // quick enter and leave reverses from the current size instead of jumping.
    m_scaleAnimation->stop();
    if (reduceMotion()) {
        setSpriteScale(1.0);
        return;
    }
    m_scaleAnimation->setStartValue(m_scale);
    m_scaleAnimation->setEndValue(target);
    m_scaleAnimation->start();
}

void CreatureButton::setSpriteScale(qreal scale)
{
    if (qFuzzyCompare(m_scale, scale))
        return;
    m_scale = scale;
    update();
}

bool CreatureButton::hitButton(const QPoint& pos) const
{
    // The whole square takes clicks, transparent pixels included.
    return rect().contains(pos);
}

QSizeF CreatureButton::translationTo(const QPointF& globalPosition) const
{
    // Before a press, or after a release has cleared it, the point is compared with itself and the
    // translation is zero.
    const QPointF delta = globalPosition - m_pressGlobal.value_or(globalPosition);
    return {delta.x(), delta.y()};
}

void CreatureButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The screen position is kept rather than the widget one, because a drag moves the panel under
    // the pointer.
    m_pressGlobal = event->globalPosition();
    m_dragging = false;
    setDown(true);
    event->accept();
}

void CreatureButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressGlobal || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QSizeF translation = translationTo(event->globalPosition());
    // With a threshold of 6, a move of (3, 4) is 5 points and can still become a click. A move of
    // (6, 0) starts a drag and lifts the pressed look, and from then on every move reports the
    // total translation.
    if (!m_dragging && std::hypot(translation.width(), translation.height()) >= dragThreshold) {
        m_dragging = true;
        setDown(false);
    }
    if (m_dragging && onDragChanged)
        onDragChanged(translation);
    event->accept();
}

void CreatureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressGlobal) {
        event->ignore();
        return;
    }
    const QSizeF translation = translationTo(event->globalPosition());
    const bool wasDragging = m_dragging;
    // A release far from the press with no move in between still moves the creature.
    const bool jumped = !wasDragging && std::hypot(translation.width(), translation.height()) >= dragThreshold;
    // State is cleared before any callback runs, so a callback sees the button released with no
    // press pending.
    m_pressGlobal.reset();
    m_dragging = false;
    setDown(false);
    event->accept();
    if (jumped && onDragChanged)
        onDragChanged(translation);
    if (wasDragging || jumped) {
        if (onDragEnded)
            onDragEnded(translation);
        return;
    }
    // Only a release that stayed within the threshold counts as a click; click() emits clicked.
    click();
}

} // namespace pw
