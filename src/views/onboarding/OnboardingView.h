#pragma once

#include "model/CreatureState.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace pw {

class CreatureSprite;
class PageIndicator;
class ProminentButton;
class SymbolGlyph;

struct OnboardingPage {
    QString icon;
    QString title;
    QString body;
    CreatureState mood;
};

// The three-page welcome. It stores nothing itself: finishing the last page calls complete,
// and the coordinator records that and closes the window.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingView(std::function<void()> complete, QWidget* parent = nullptr);

    static const QList<OnboardingPage>& pages();

    [[nodiscard]] int page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void goBack();
    void advance();
    void showPage(int page);

    std::function<void()> m_complete;
    int m_page = 0;

    CreatureSprite* m_sprite;
    SymbolGlyph* m_icon;
    QLabel* m_title;
    QLabel* m_body;
    QPushButton* m_back;
    PageIndicator* m_indicator;
    ProminentButton* m_main;
};

} // namespace pw
