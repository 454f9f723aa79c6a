#pragma once

#include "views/common/ReturnServices.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedWidget;
class QVBoxLayout;

namespace pw {

class AppState;
class BackpackThreadCard;
class CreatureSprite;
class ErrorAlert;
class ThemedLabel;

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
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyState();
    QWidget* makeFooter();
    void showThreads();
    // Readable text on the panel's own surface when the appearance is fixed.
    void applyAppearance();

    AppState& m_appState;
    ReturnServices m_services;
    BackpackCallbacks m_callbacks;

    CreatureSprite* m_sprite = nullptr;
    ThemedLabel* m_subtitle = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_emptyState = nullptr;
    QWidget* m_cardList = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QList<BackpackThreadCard*> m_cards;
    ErrorAlert* m_errorAlert = nullptr;
};

} // namespace pw
