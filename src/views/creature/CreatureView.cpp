/*
 * Centres the creature button in a slightly larger square, puts the thread-count badge over its
 * top-right corner, and routes button clicks and drags to the caller's callbacks, each checked for
 * emptiness before it is called. Mood and badge follow AppState through its creatureStateChanged
 * and threadsChanged signals. Both are read once at construction, so they are correct before the
 * first signal arrives. Each right-click builds a fresh menu.
 */
#include "CreatureView.h"

#include "CreatureBadge.h"
#include "CreatureButton.h"

#include "model/AppState.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <utility>

namespace pw {

namespace {
const QString helpText = QStringLiteral("Click to open the backpack. Drag to move Pocketwisp.");
} // namespace

CreatureView::CreatureView(AppState& appState, CreatureCallbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_callbacks(std::move(callbacks))
    , m_button(new CreatureButton(this))
    , m_badge(new CreatureBadge(this))
{
    setObjectName(QStringLiteral("creatureView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(side, side);

    m_button->setObjectName(QStringLiteral("creatureButton"));
    m_button->setToolTip(helpText);
    // (76 − 72) / 2 places the button 2 points in from each edge.
    m_button->move((side - CreatureButton::side) / 2, (side - CreatureButton::side) / 2);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.showBackpack)
            m_callbacks.showBackpack();
    });
    m_button->onDragChanged = [this](QSizeF translation) {
        if (m_callbacks.dragChanged)
            m_callbacks.dragChanged(translation);
    };
    m_button->onDragEnded = [this](QSizeF translation) {
        if (m_callbacks.dragEnded)
            m_callbacks.dragEnded(translation);
    };
    // Keeps the badge stacked above the button.
    m_badge->raise();

    connect(&m_appState, &AppState::creatureStateChanged, this, &CreatureView::showMood);
    connect(&m_appState, &AppState::threadsChanged, this, &CreatureView::showCount);
    showMood();
    showCount();
}

void CreatureView::setImageLookup(CreatureSprite::ImageLookup lookup)
{
    m_button->setImageLookup(std::move(lookup));
}

void CreatureView::showMood()
{
    const CreatureState mood = m_appState.creatureState();
    m_button->setMood(mood);
    m_button->setAccessibleName(accessibilityDescription(mood));
}

void CreatureView::showCount()
{
    m_badge->setCount(m_appState.activeThreads().size());
    // Over the creature's top-right corner.
    const QRect button = m_button->geometry();
    // setCount has just resized the badge, so its width is current here. QRect::right() is one
    // less than the edge, so this lines up the right edges: with the button at x 2 and 72 wide,
    // right() is 73, and a 20-wide badge lands at x 54.
    m_badge->move(button.right() + 1 - m_badge->width(), button.top());
}

QMenu* CreatureView::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("creatureMenu"));
    // Wraps a copy of each callback in a lambda that does nothing when the callback is empty, so
    // the first two actions always appear, even without a handler.
    auto call = [](const std::function<void()>& callback) {
        return [callback] {
            if (callback)
                callback();
        };
    };
    menu->addAction(QStringLiteral("Capture Thread\u2026"), this, call(m_callbacks.showCapture));
    menu->addAction(QStringLiteral("Open Backpack"), this, call(m_callbacks.showBackpack));
    // Without a tray icon these would otherwise be out of reach.
    if (m_callbacks.showLibrary || m_callbacks.showSettings || m_callbacks.quit)
        menu->addSeparator();
    if (m_callbacks.showLibrary)
        menu->addAction(QStringLiteral("All Threads"), this, call(m_callbacks.showLibrary));
    if (m_callbacks.showSettings)
        menu->addAction(QStringLiteral("Settings\u2026"), this, call(m_callbacks.showSettings));
    if (m_callbacks.quit)
        menu->addAction(QStringLiteral("Quit Pocketwisp"), this, call(m_callbacks.quit));
    return menu;
}

void CreatureView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu(this);
    // The menu is built anew for each right-click and deletes itself when closed; popup() returns
    // at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace pw
