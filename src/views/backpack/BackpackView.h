#pragma once

#include "views/common/ReturnServices.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QMessageBox;
class QStackedWidget;
class QVBoxLayout;

namespace pw {

class AppState;
class BackpackThreadCard;
class CreatureSprite;
class ThemedText;

struct BackpackCallbacks {
    std::function<void()> showCapture;
    std::function<void()> showLibrary;
    std::function<void(QImage, QString)> showScreenshot;
    std::function<void()> dismiss;
};

// The backpack panel's content: the newest open threads as cards, each with its way back
// into the work, and the ways to capture a new thread or see them all.
class BackpackView : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxCards = 5;

    BackpackView(AppState& appState, ReturnServices services, BackpackCallbacks callbacks, QWidget* parent = nullptr);

    // The cards shown, top to bottom.
    [[nodiscard]] const QList<BackpackThreadCard*>& cards() const { return m_cards; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyState();
    QWidget* makeFooter();
    void showThreads();
    void syncAlert();

    AppState& m_appState;
    ReturnServices m_services;
    BackpackCallbacks m_callbacks;

    CreatureSprite* m_sprite = nullptr;
    ThemedText* m_subtitle = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_emptyState = nullptr;
    QWidget* m_cardList = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QList<BackpackThreadCard*> m_cards;
    QPointer<QMessageBox> m_alert;
};

} // namespace pw
