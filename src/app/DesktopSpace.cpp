/*
 * Converts between Qt's geometry (top-left origin, y growing down) and the placement space, whose
 * y = 0 is the primary display's bottom edge. current() measures that edge again on every call,
 * and screens() runs every Qt screen through fromQt. toQt, topLeftFor and moveTo convert back the
 * other way. Each conversion therefore follows the primary screen as it stands at the moment of
 * the call.
 */
#include "DesktopSpace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace pw {

DesktopSpace DesktopSpace::current()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return DesktopSpace(0);
    const QRect g = primary->geometry();
    // Example: a primary screen at Qt y 0 that is 1080 rows high gives 1080, so Qt row 1080
    // becomes y = 0.
    return DesktopSpace(g.y() + g.height());
}

QList<DesktopScreen> DesktopSpace::screens()
{
    const DesktopSpace space = current();
    QList<DesktopScreen> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result.append({space.fromQt(screen->geometry()), space.fromQt(screen->availableGeometry())});
    return result;
}

DesktopRect DesktopSpace::fromQt(const QRect& rect) const
{
    // Flips the vertical axis. Example: a 100-high rect at Qt y 980 with primaryBottom 1080 gets y
    // = 1080 - (980 + 100) = 0.
    return {double(rect.x()), double(m_primaryBottom - (rect.y() + rect.height())), double(rect.width()),
            double(rect.height())};
}

QRect DesktopSpace::toQt(const DesktopRect& rect) const
{
    const QPoint topLeft = topLeftFor(rect.origin(), rect.size());
    return {topLeft, QSize(int(std::lround(rect.width)), int(std::lround(rect.height)))};
}

QPoint DesktopSpace::topLeftFor(QPointF origin, QSizeF size) const
{
    // The placement top edge is origin.y + height; subtracting it from primaryBottom gives Qt's
    // top row, which is then rounded to whole pixels.
    return {int(std::lround(origin.x())), int(std::lround(m_primaryBottom - (origin.y() + size.height())))};
}

DesktopRect DesktopSpace::frameOf(const QWidget& window) const
{
    return fromQt(window.frameGeometry());
}

void DesktopSpace::moveTo(QWidget& window, QPointF origin, QSizeF frameSize) const
{
    // move() places the frame of a top-level window.
    window.move(topLeftFor(origin, frameSize));
}

} // namespace pw
