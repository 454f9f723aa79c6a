/*
 * Draws a creature mood from its sprite image, or from the backpack symbol when the image cannot
 * be loaded, and keeps the widget out of the accessibility tree. The static paintMood does the
 * drawing for this widget and for other painters. It asks moodImage for the image, which resolves
 * a path through the optional lookup or the default resource path and caches decoded images in one
 * table shared by every caller. Building the first sprite registers the accessibility factory.
 */
#include "CreatureSprite.h"

#include "resources/Resources.h"
#include "views/theme/PocketwispTheme.h"
#include "views/theme/SymbolIcons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <utility>

namespace pw {

namespace {

constexpr qreal fallbackPadding = 12.0;

// Keeps screen readers off the picture; the button or header around it speaks for it.
class HiddenSpriteAccessible final : public QAccessibleWidget {
public:
    explicit HiddenSpriteAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// Qt passes each installed factory a class name. Only the sprite's own name gets the hidden
// interface; returning nullptr leaves the choice to other factories.
QAccessibleInterface* hiddenSpriteFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String(CreatureSprite::staticMetaObject.className()) && object && object->isWidgetType())
        return new HiddenSpriteAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

void installAccessibleFactoryOnce()
{
    // A function-local static runs its initialiser once, so however many sprites are built, the
    // factory is installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&hiddenSpriteFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

CreatureSprite::CreatureSprite(CreatureState state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    installAccessibleFactoryOnce();
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void CreatureSprite::setState(CreatureState state)
{
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void CreatureSprite::setImageLookup(ImageLookup lookup)
{
    m_lookup = std::move(lookup);
    update();
}

QString CreatureSprite::resourcePath(CreatureState state)
{
    return QStringLiteral(":/sprites/pocketwisp-%1.png").arg(toText(state));
}

QImage CreatureSprite::moodImage(CreatureState state, const ImageLookup& lookup)
{
    initResources();
    // An empty lookup falls back to the resource path, so default and custom lookups share the
    // cache, keyed by path.
    const QString path = lookup ? lookup(state) : resourcePath(state);
    // Decoded once per path; a failure is not remembered, so the fallback is simply drawn
    // again next time.
    static QHash<QString, QImage> decoded;
    if (const auto found = decoded.constFind(path); found != decoded.constEnd())
        return *found;
    QImage image(path);
    if (!image.isNull())
        decoded.insert(path, image);
    return image;
}

bool CreatureSprite::paintMood(QPainter& painter, const QRectF& space, CreatureState state, const ImageLookup& lookup)
{
    const QImage image = moodImage(state, lookup);
    if (!image.isNull()) {
        // For example, a 32×24 image in a 68×68 space is fitted to 68×51 and sits 8.5 points below
        // the top of the space.
        const QSizeF fitted = QSizeF(image.size()).scaled(space.size(), Qt::KeepAspectRatio);
        const QRectF target(QPointF(space.center().x() - fitted.width() / 2, space.center().y() - fitted.height() / 2),
                            fitted);
        painter.save();
        // No smoothing: the pixel art stays crisp at every size.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, image);
        painter.restore();
        return true;
    }
    // The symbol keeps 12 points clear on each side, so a 68-point space leaves a 44-point square
    // for it.
    const QRectF inner = space.adjusted(fallbackPadding, fallbackPadding, -fallbackPadding, -fallbackPadding);
    // A space 24 points or less across leaves no room, so nothing is drawn.
    if (inner.isEmpty())
        return false;
    const qreal side = std::min(inner.width(), inner.height());
    const QRectF square(inner.center().x() - side / 2, inner.center().y() - side / 2, side, side);
    symbolIcon(QStringLiteral("backpack.fill"), PocketwispTheme::primary).paint(&painter, square.toAlignedRect());
    return false;
}

void CreatureSprite::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paintMood(painter, QRectF(rect()), m_state, m_lookup);
}

} // namespace pw
