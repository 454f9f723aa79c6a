#pragma once

#include "model/Thread.h"
#include "views/common/ReturnServices.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>

class QMenu;
class QMessageBox;

namespace pw {

class AppState;

// The library's detail column: one thread with every part it has, and the actions its
// status allows.
class ThreadDetailView : public QScrollArea {
    Q_OBJECT

public:
    ThreadDetailView(AppState& appState, ReturnServices services, Thread thread,
                     std::function<void(QImage, QString)> showScreenshot, QWidget* parent = nullptr);

    [[nodiscard]] const Thread& thread() const { return m_thread; }
    // Shows a newer copy of the thread; a different thread starts its screenshot afresh.
    void setThread(Thread thread);

    [[nodiscard]] QString resumeTitle() const;
    [[nodiscard]] const std::optional<QImage>& screenshot() const { return m_screenshot; }
    [[nodiscard]] bool isLoadingScreenshot() const { return m_loadingScreenshot; }
    [[nodiscard]] bool isConfirmingDelete() const { return m_confirmDelete; }

    // The screenshot window's title: the captured window's title, else a plain description.
    [[nodiscard]] static QString screenshotTitle(const Thread& thread);

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildNoteCard();
    QWidget* buildScreenshotButton();
    QWidget* buildContext();
    QWidget* buildActionRow();
    QMenu* buildActionsMenu(QWidget* parent);

    void resume();
    void openAttachment(const ThreadAttachment& attachment);
    void askToDeleteImmediately();
    void restartScreenshotLoading();
    void setScreenshot(std::optional<QImage> image);
    static QCoro::Task<> loadScreenshot(QPointer<ThreadDetailView> self, Thread thread, quint64 generation);

    AppState& m_appState;
    ReturnServices m_services;
    Thread m_thread;
    std::function<void(QImage, QString)> m_showScreenshot;
    std::optional<QImage> m_screenshot;
    quint64 m_screenshotGeneration = 0;
    bool m_loadingScreenshot = false;
    bool m_confirmDelete = false;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace pw
