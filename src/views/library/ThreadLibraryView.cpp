/*
 * Shows the library window: a sidebar with a search field, status picker and thread list, and a
 * detail pane holding either a placeholder or one ThreadDetailView. m_selection holds the chosen
 * thread's id apart from the list, so refreshList mirrors it into the list while refreshDetail
 * looks it up in the whole store. Store changes, status picks and search edits all lead to
 * refreshes, and m_updatingList stops the list's own selection signals from overwriting
 * m_selection during a rebuild. A timer moves relative times on, and a viewport filter refits row
 * heights on resize.
 */
#include "ThreadLibraryView.h"

#include "ContentPlaceholder.h"
#include "StatusPicker.h"
#include "ThreadDetailView.h"
#include "ThreadFilter.h"
#include "ThreadRow.h"
#include "model/AppState.h"
#include "views/common/ErrorAlert.h"
#include "views/theme/SymbolIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pw {

using namespace library;

namespace {

constexpr int sidebarMinimumWidth = 300;
constexpr int sidebarIdealWidth = 340;
constexpr int sidebarPadding = 12;
// How often the rows' "5 min ago" texts move on.
constexpr int relativeTimeRefreshMs = 30'000;

// Reads the thread id that refreshList stores under Qt::UserRole; an item without one gives a null
// QUuid.
QUuid rowId(const QListWidgetItem* item)
{
    return item->data(Qt::UserRole).value<QUuid>();
}

} // namespace

// m_selection starts as the requested thread; applyShowingRule at the end decides whether that
// thread is shown with its own status.
ThreadLibraryView::ThreadLibraryView(AppState& appState, ReturnServices services,
                                     std::optional<QUuid> initialSelection,
                                     std::function<void(QImage, QString)> showScreenshot, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_services(services)
    , m_initialSelection(initialSelection)
    , m_showScreenshot(std::move(showScreenshot))
    , m_selection(initialSelection)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    m_splitter->addWidget(buildSidebar());
    m_detailStack = new QStackedWidget(m_splitter);
    m_detailPlaceholder = new ContentPlaceholder(m_detailStack);
    m_detailPlaceholder->setObjectName(QStringLiteral("detailPlaceholder"));
    m_detailPlaceholder->present(QStringLiteral("text.bubble"), QStringLiteral("Choose a thread"));
    m_detailStack->addWidget(m_detailPlaceholder);
    m_splitter->addWidget(m_detailStack);
    // Extra width goes to the detail pane; the sidebar starts at 340 px and the detail at 580 px.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({sidebarIdealWidth, 580});

    connect(&m_appState, &AppState::threadsChanged, this, &ThreadLibraryView::refresh);
    m_errorAlert = new ErrorAlert(m_appState, this);

    m_clock = new QTimer(this);
    m_clock->setInterval(relativeTimeRefreshMs);
    connect(m_clock, &QTimer::timeout, this, &ThreadLibraryView::refreshRelativeTimes);
    m_clock->start();

    applyShowingRule();
}

QWidget* ThreadLibraryView::buildSidebar()
{
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("librarySidebar"));
    sidebar->setMinimumWidth(sidebarMinimumWidth);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_searchField = new QLineEdit(sidebar);
    m_searchField->setObjectName(QStringLiteral("librarySearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search notes, projects, and apps"));
    m_searchField->setAccessibleName(QStringLiteral("Search notes, projects, and apps"));
    m_searchField->setClearButtonEnabled(true);
    if (const QIcon magnifier = symbolIcon(QStringLiteral("magnifyingglass")); !magnifier.isNull())
        m_searchField->addAction(magnifier, QLineEdit::LeadingPosition);
    connect(m_searchField, &QLineEdit::textChanged, this, &ThreadLibraryView::setSearchText);
    // WidgetWithChildrenShortcut makes the Find key work while focus is anywhere in this view; it
    // focuses the field and selects its text.
    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, m_searchField, [this] {
        m_searchField->setFocus(Qt::ShortcutFocusReason);
        m_searchField->selectAll();
    });
    auto* searchBox = new QVBoxLayout;
    searchBox->setContentsMargins(sidebarPadding, sidebarPadding, sidebarPadding, 0);
    searchBox->addWidget(m_searchField);
    column->addLayout(searchBox);

    m_statusPicker = new StatusPicker(sidebar);
    m_statusPicker->setObjectName(QStringLiteral("statusPicker"));
    connect(m_statusPicker, &StatusPicker::statusPicked, this, &ThreadLibraryView::setStatus);
    auto* pickerBox = new QVBoxLayout;
    pickerBox->setContentsMargins(sidebarPadding, sidebarPadding, sidebarPadding, sidebarPadding);
    pickerBox->addWidget(m_statusPicker);
    column->addLayout(pickerBox);

    m_listStack = new QStackedWidget(sidebar);
    m_list = new QListWidget(m_listStack);
    m_list->setObjectName(QStringLiteral("threadList"));
    m_list->setAccessibleName(QStringLiteral("Threads"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The filter watches viewport resizes so rows can be refitted to the new width.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ThreadLibraryView::listSelectionChanged);
    // A second handler on the same signal recolours rows; unlike listSelectionChanged, it still
    // runs while m_updatingList is set.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ThreadLibraryView::refreshRowHighlights);
    m_listPlaceholder = new ContentPlaceholder(m_listStack);
    m_listPlaceholder->setObjectName(QStringLiteral("listPlaceholder"));
    m_listStack->addWidget(m_list);
    m_listStack->addWidget(m_listPlaceholder);
    column->addWidget(m_listStack, 1);
    return sidebar;
}

// Ids of the listed threads, in list order.
QList<QUuid> ThreadLibraryView::listedThreadIds() const
{
    QList<QUuid> ids;
    for (const Thread& thread : m_listed)
        ids.append(thread.id);
    return ids;
}

void ThreadLibraryView::setStatus(ThreadStatus status)
{
    if (status == m_status)
        return;
    // Whatever was selected belonged to the other status.
    m_selection.reset();
    // showStatus updates the picker without emitting statusPicked, so this method is not entered
    // again.
    showStatus(status);
    refresh();
}

void ThreadLibraryView::showStatus(ThreadStatus status)
{
    m_status = status;
    m_statusPicker->setStatus(status);
}

void ThreadLibraryView::setSearchText(const QString& text)
{
    // Keeps the field in step when called from elsewhere: setSearchText("x") sets the field, whose
    // textChanged re-enters with "x" and refreshes; the outer call then finds m_searchText already
    // "x" and returns.
    if (m_searchField->text() != text)
        m_searchField->setText(text);
    if (text == m_searchText)
        return;
    // The selection stays, even when the selected thread no longer matches.
    m_searchText = text;
    refreshList();
}

void ThreadLibraryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show the application asked for applies the rule again; a spontaneous show from the
    // window system leaves the view as it was.
    if (!event->spontaneous())
        applyShowingRule();
    // The error alert is synced on every show.
    m_errorAlert->sync();
}

bool ThreadLibraryView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        refreshRowHeights();
    // Always passes the event on; the filter only observes.
    return QWidget::eventFilter(watched, event);
}

void ThreadLibraryView::applyShowingRule()
{
    // The requested thread is shown once, with its own status; after that the window keeps
    // whatever the user chose.
    if (m_initialSelection && !m_initialSelectionShown) {
        // Marked shown only once the thread is found, so a request for a thread not yet in the
        // store is tried again on the next programmatic show.
        if (const auto requested = storedThread(*m_initialSelection)) {
            m_initialSelectionShown = true;
            showStatus(requested->status);
            m_selection = requested->id;
            refresh();
            return;
        }
    }
    // Otherwise an empty selection falls to the first listed thread, if there is one.
    if (!m_selection) {
        const auto listed = filteredThreads(m_appState.threads(), m_status, m_searchText);
        if (!listed.isEmpty())
            m_selection = listed.first().id;
    }
    refresh();
}

void ThreadLibraryView::refresh()
{
    refreshList();
    refreshDetail();
}

void ThreadLibraryView::refreshList()
{
    const QList<Thread> listed = filteredThreads(m_appState.threads(), m_status, m_searchText);
    m_updatingList = true;
    // Rows are recreated only when the filtered list differs from the one shown, and the scroll
    // offset is read beforehand and restored afterwards.
    if (listed != m_listed) {
        const int scrolled = m_list->verticalScrollBar()->value();
        // Clearing the list emits selection signals; m_updatingList keeps listSelectionChanged
        // from treating them as the user deselecting.
        m_list->clear();
        for (const Thread& thread : listed) {
            auto* item = new QListWidgetItem(m_list);
            item->setData(Qt::UserRole, QVariant::fromValue(thread.id));
            auto* row = new ThreadRow(thread);
            // Copies the row widget's accessible text onto the item, whose own text stays empty.
            item->setData(Qt::AccessibleTextRole, row->accessibleText());
            m_list->setItemWidget(item, row);
        }
        m_listed = listed;
        refreshRowHeights();
        m_list->verticalScrollBar()->setValue(scrolled);
    }
    QListWidgetItem* selected = nullptr;
    // A linear scan; the last item with the selected id wins, and none is found when the search or
    // status hides the thread.
    for (int index = 0; m_selection && index < m_list->count(); ++index) {
        if (rowId(m_list->item(index)) == *m_selection)
            selected = m_list->item(index);
    }
    if (selected) {
        m_list->setCurrentItem(selected);
    } else {
        m_list->clearSelection();
        m_list->setCurrentItem(nullptr);
    }
    m_updatingList = false;
    // Applied again once the list settles, so each row's highlight matches its item's final
    // selection state.
    refreshRowHighlights();

    if (listed.isEmpty()) {
        // Only an empty field counts as no search: a field of spaces found nothing.
        if (m_searchText.isEmpty())
            m_listPlaceholder->present(QStringLiteral("backpack"), QStringLiteral("No ") + toText(m_status)
                                                                        + QStringLiteral(" threads"));
        else
            m_listPlaceholder->present(QStringLiteral("magnifyingglass"), QStringLiteral("No matches"));
        m_listStack->setCurrentWidget(m_listPlaceholder);
    } else {
        m_listStack->setCurrentWidget(m_list);
    }
}

void ThreadLibraryView::refreshDetail()
{
    // Looked up in the whole store, not the filtered list, so a selected thread hidden by the
    // search stays in the detail.
    const auto shown = m_selection ? storedThread(*m_selection) : std::nullopt;
    // A detail for another thread, or for none, is removed and deleted later; the same thread
    // keeps its view and, through setThread, its loaded screenshot.
    if (m_detail && (!shown || m_detail->thread().id != shown->id)) {
        m_detailStack->removeWidget(m_detail);
        m_detail->hide();
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    if (!shown) {
        m_detailStack->setCurrentWidget(m_detailPlaceholder);
        return;
    }
    if (m_detail) {
        m_detail->setThread(*shown);
    } else {
        m_detail = new ThreadDetailView(m_appState, m_services, *shown, m_showScreenshot, m_detailStack);
        m_detailStack->addWidget(m_detail);
    }
    m_detailStack->setCurrentWidget(m_detail);
}

void ThreadLibraryView::refreshRowHeights()
{
    const int width = m_list->viewport()->width();
    for (int index = 0; index < m_list->count(); ++index) {
        QListWidgetItem* item = m_list->item(index);
        QWidget* row = m_list->itemWidget(item);
        if (!row)
            continue;
        // Uses the height for the current viewport width when the row supports it; when it does
        // not, or answers 0 or less, the row's size hint height is used instead.
        const int height = row->hasHeightForWidth() ? row->heightForWidth(width) : -1;
        item->setSizeHint(QSize(width, height > 0 ? height : row->sizeHint().height()));
    }
}

void ThreadLibraryView::refreshRelativeTimes()
{
    // One timestamp for every row, so all rows in one pass agree.
    const Instant now = Instant::now();
    for (int index = 0; index < m_list->count(); ++index) {
        QListWidgetItem* item = m_list->item(index);
        if (auto* row = qobject_cast<ThreadRow*>(m_list->itemWidget(item))) {
            row->refreshRelativeTime(now);
            // The item's accessible text is renewed along with the row's text.
            item->setData(Qt::AccessibleTextRole, row->accessibleText());
        }
    }
}

void ThreadLibraryView::refreshRowHighlights()
{
    for (int index = 0; index < m_list->count(); ++index) {
        QListWidgetItem* item = m_list->item(index);
        // qobject_cast skips items whose widget is not a ThreadRow.
        if (auto* row = qobject_cast<ThreadRow*>(m_list->itemWidget(item)))
            row->setHighlighted(item->isSelected());
    }
}

void ThreadLibraryView::listSelectionChanged()
{
    // Ignored while refreshList is changing the list itself.
    if (m_updatingList)
        return;
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // In single selection mode the first selected item is the only one; an empty selection clears
    // m_selection, and refreshDetail then shows the placeholder.
    m_selection = selected.isEmpty() ? std::nullopt : std::optional<QUuid>(rowId(selected.first()));
    refreshDetail();
}

// A linear search of the store by id; returns a copy, or nothing when the id is no longer stored.
std::optional<Thread> ThreadLibraryView::storedThread(const QUuid& id) const
{
    for (const Thread& thread : m_appState.threads()) {
        if (thread.id == id)
            return thread;
    }
    return std::nullopt;
}

} // namespace pw
