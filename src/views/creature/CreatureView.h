#pragma once

#include "CreatureSprite.h"

#include <QSizeF>
#include <QWidget>

#include <functional>

class QMenu;

namespace pw {

class AppState;
class CreatureBadge;
class CreatureButton;

struct CreatureCallbacks {
    std::function<void()> showBackpack;
    std::function<void()> showCapture;
    std::function<void(QSizeF)> dragChanged; // total translation, width right, height DOWN
    std::function<void(QSizeF)> dragEnded;
    // Linux: where no tray exists the creature's context menu also offers these (may be empty).
    std::function<void()> showLibrary;
    std::function<void()> showSettings;
    std::function<void()> quit;
};

// What fills the creature panel: the creature for the store's mood, the count of open
// threads over its corner, a click that opens the backpack, a drag that moves the panel and
// a context menu. The background stays clear; the panel around it is translucent.
class CreatureView : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 76;

    CreatureView(AppState& appState, CreatureCallbacks callbacks, QWidget* parent = nullptr);

    [[nodiscard]] CreatureButton* button() const { return m_button; }
    [[nodiscard]] CreatureBadge* badge() const { return m_badge; }
    // Where the sprite images are looked up (tests point one mood at a missing file).
    void setImageLookup(CreatureSprite::ImageLookup lookup);

    // A new context menu, owned by the caller (parented to parent).
    [[nodiscard]] QMenu* createContextMenu(QWidget* parent);

    [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showMood();
    void showCount();

    AppState& m_appState;
    CreatureCallbacks m_callbacks;
    CreatureButton* m_button;
    CreatureBadge* m_badge;
};

} // namespace pw
