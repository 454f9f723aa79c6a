#pragma once

#include "model/Thread.h"
#include "views/theme/PocketwispCard.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QBoxLayout;
class QPushButton;

namespace pw {

class AppState;
class ResumeService;
class IconLabel;
class ProminentButton;
class ThemedLabel;
class ThumbnailButton;

// One open thread in the backpack: where it was, what comes next, its screenshot, and the
// two ways out of it (resume, complete).
class BackpackThreadCard : public PocketwispCard {
    Q_OBJECT

public:
    // resume may be null (no way back is offered then).
    BackpackThreadCard(AppState& appState, Thread thread, ResumeService* resume,
                       std::function<void(QImage, QString)> showScreenshot, std::function<void()> dismiss,
                       QWidget* parent = nullptr);

    [[nodiscard]] const Thread& thread() const { return m_thread; }
    // Shows a newer version of the same thread; its screenshot is loaded again only when
    // the screenshot itself changed.
    void setThread(Thread thread);

    [[nodiscard]] const std::optional<QImage>& screenshot() const { return m_screenshot; }
    // True from the start of a screenshot load until it showed its image or found none.
    [[nodiscard]] bool isLoadingScreenshot() const { return m_screenshotLoading; }
    [[nodiscard]] QString elapsedText() const;

    static constexpr QSize thumbnailSize{96, 64};
    static constexpr qreal thumbnailCornerRadius = 8.0;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showThread();
    void refreshElapsed();
    void resume();
    void complete();
    void openScreenshot();
    void startScreenshotLoad();
    void showScreenshotImage(std::optional<QImage> image);
    static QCoro::Task<> loadScreenshot(QPointer<BackpackThreadCard> card, AppState* appState, Thread thread,
                                        quint64 generation);

    AppState& m_appState;
    Thread m_thread;
    ResumeService* m_resume;
    std::function<void(QImage, QString)> m_showScreenshot;
    std::function<void()> m_dismiss;
    std::optional<QImage> m_screenshot;
    // Tells a finished load whether it is still the one the card waits for.
    quint64 m_screenshotGeneration = 0;
    bool m_screenshotLoading = false;

    ThemedLabel* m_project;
    ThemedLabel* m_elapsed;
    ThemedLabel* m_note;
    IconLabel* m_nextActionRow;
    ThemedLabel* m_nextAction;
    QBoxLayout* m_thumbnailRow;
    ThumbnailButton* m_screenshotButton = nullptr;
    ProminentButton* m_resumeButton;
    QPushButton* m_completeButton;
    QTimer m_clock;
};

} // namespace pw
