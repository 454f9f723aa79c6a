#pragma once

#include "model/Thread.h"
#include "views/common/ReturnServices.h"

#include <QImage>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QSplitter;
class QStackedWidget;
class QTimer;

namespace pw {

class AppState;
class ErrorAlert;
class ThreadDetailView;

namespace library {
class ContentPlaceholder;
class StatusPicker;
} // namespace library

// The library window's content: a sidebar with the status switch, the search field and
// the matching threads, and a detail column for the selected thread.
class ThreadLibraryView : public QWidget {
    Q_OBJECT

public:
    ThreadLibraryView(AppState& appState, ReturnServices services, std::optional<QUuid> initialSelection,
                      std::function<void(QImage, QString)> showScreenshot, QWidget* parent = nullptr);

    [[nodiscard]] ThreadStatus status() const { return m_status; }
    [[nodiscard]] const QString& searchText() const { return m_searchText; }
    [[nodiscard]] const std::optional<QUuid>& selection() const { return m_selection; }
    // The threads the list shows, in its order.
    [[nodiscard]] QList<QUuid> listedThreadIds() const;
    // The detail column's thread view; none while it shows its placeholder.
    [[nodiscard]] ThreadDetailView* detailView() const { return m_detail; }

    // As the status switch and the search field do when the user uses them.
    void setStatus(ThreadStatus status);
    void setSearchText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSidebar();
    void applyShowingRule();
    void showStatus(ThreadStatus status);
    void refresh();
    void refreshList();
    void refreshDetail();
    void refreshRowHeights();
    void refreshRelativeTimes();
    void listSelectionChanged();
    void refreshRowHighlights();
    [[nodiscard]] std::optional<Thread> storedThread(const QUuid& id) const;

    AppState& m_appState;
    ReturnServices m_services;
    std::optional<QUuid> m_initialSelection;
    bool m_initialSelectionShown = false;
    std::function<void(QImage, QString)> m_showScreenshot;

    ThreadStatus m_status = ThreadStatus::active;
    QString m_searchText;
    std::optional<QUuid> m_selection;

    QSplitter* m_splitter = nullptr;
    QLineEdit* m_searchField = nullptr;
    library::StatusPicker* m_statusPicker = nullptr;
    QStackedWidget* m_listStack = nullptr;
    QListWidget* m_list = nullptr;
    library::ContentPlaceholder* m_listPlaceholder = nullptr;
    QStackedWidget* m_detailStack = nullptr;
    library::ContentPlaceholder* m_detailPlaceholder = nullptr;
    ThreadDetailView* m_detail = nullptr;
    QTimer* m_clock = nullptr;
    QList<Thread> m_listed;
    bool m_updatingList = false;
    ErrorAlert* m_errorAlert = nullptr;
};

} // namespace pw
