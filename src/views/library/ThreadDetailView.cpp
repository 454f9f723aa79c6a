/*
 * Presents one thread in a scroll area by discarding and rebuilding a whole page of sections from
 * m_thread whenever the thread or its screenshot changes. The header, note card, screenshot
 * button, context and action row each come from their own builder, and each appears only when the
 * thread has the matching parts or status. Actions go straight to AppState, or to the resume and
 * attachment services, and their failures become the app's error message. The screenshot loads in
 * a coroutine tagged with a generation number, so results for a thread no longer shown are
 * dropped; setScreenshot then triggers another rebuild.
 */
#include "ThreadDetailView.h"

#include "DateTexts.h"
#include "model/AppState.h"
#include "services/resume/AttachmentService.h"
#include "services/resume/ResumeService.h"
#include "views/common/IconLabel.h"
#include "views/common/ResumeTitle.h"
#include "views/common/TextStyles.h"
#include "views/common/ThemedLabel.h"
#include "views/theme/PocketwispCard.h"
#include "views/theme/ScreenshotThumbnail.h"
#include "views/theme/SymbolIcons.h"

#include <QCoroFuture>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace pw {

using namespace library;

namespace {

constexpr int padding = 28;
constexpr int sectionSpacing = 20;
constexpr int maximumColumnWidth = 680;
// Fixed height of the screenshot button; the thumbnail fills it.
constexpr int screenshotHeight = 240;
constexpr qreal screenshotCornerRadius = 12.0;

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(textFont(TextStyle::headline));
    return label;
}

// A symbol and a text the user may select and copy.
IconLabel* detailLine(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* line = new IconLabel(symbol, text, parent);
    line->label()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return line;
}

// Returns a margin-free vertical layout installed on owner that packs its children at the top left
// instead of spreading them over the height.
QVBoxLayout* stack(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return layout;
}

// Colours derive from the theme's primary colour: black text when its lightness exceeds 150 (of
// 255), white otherwise; border and pressed state use it 130% darker, hover 110% lighter. The
// colour is resolved only once, so the caller must run this again on appearance changes.
void styleResumeButton(QPushButton* button)
{
    const QColor tint = PocketwispTheme::primary.resolved();
    const QColor text = tint.lightness() > 150 ? QColor(Qt::black) : QColor(Qt::white);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: 6px; padding: 5px 14px; }"
                                         "QPushButton:hover { background-color: %4; }"
                                         "QPushButton:pressed { background-color: %3; }")
                              .arg(tint.name(), text.name(), tint.darker(130).name(), tint.lighter(110).name()));
}

// A free function so QtConcurrent can run the decode off the GUI thread; bytes that are not a
// readable image give a null QImage.
QImage decodeImage(const QByteArray& bytes)
{
    return QImage::fromData(bytes);
}

} // namespace

// The page is built before the screenshot loads, so it first appears without the screenshot
// button, which setScreenshot adds later.
ThreadDetailView::ThreadDetailView(AppState& appState, ReturnServices services, Thread thread,
                                   std::function<void(QImage, QString)> showScreenshot, QWidget* parent)
    : QScrollArea(parent)
    , m_appState(appState)
    , m_services(services)
    , m_thread(std::move(thread))
    , m_showScreenshot(std::move(showScreenshot))
{
    setObjectName(QStringLiteral("threadDetail"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rebuild();
    restartScreenshotLoading();
}

void ThreadDetailView::setThread(Thread thread)
{
    // Three cases: the same id with equal contents does nothing; the same id with changed contents
    // rebuilds but keeps the loaded screenshot; a different id drops the screenshot, rebuilds,
    // then starts a new load.
    const bool otherThread = thread.id != m_thread.id;
    if (!otherThread && thread == m_thread)
        return;
    m_thread = std::move(thread);
    // Cleared before the rebuild so the new page never shows the previous thread's screenshot.
    if (otherThread)
        m_screenshot.reset();
    rebuild();
    if (otherThread)
        restartScreenshotLoading();
}

QString ThreadDetailView::resumeTitle() const
{
    return pw::resumeTitle(m_thread);
}

QString ThreadDetailView::screenshotTitle(const Thread& thread)
{
    // A blank title would leave the screenshot window nameless.
    return nonEmpty(thread.context.windowTitle).value_or(QStringLiteral("Captured screenshot"));
}

void ThreadDetailView::rebuild()
{
    // Exposes the shown thread's id as a dynamic property, renewed on every rebuild.
    setProperty("threadId", QVariant::fromValue(m_thread.id));
    // Read before the page is swapped, so the reader keeps their place when the page is replaced,
    // for example after a screenshot arrives.
    const int scrolled = verticalScrollBar()->value();

    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(page);
    // Beyond 680 px the column stops growing and the trailing stretch takes the rest, keeping the
    // content at the left.
    column->setMaximumWidth(maximumColumnWidth);
    pageLayout->addWidget(column, 1);
    pageLayout->addStretch(0);

    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(padding, padding, padding, padding);
    sections->setSpacing(sectionSpacing);
    sections->addWidget(buildHeader());
    sections->addWidget(buildNoteCard());
    // Section order is fixed: header, note, screenshot if one is loaded, context if there is an
    // application name or any attachment, and the action row only for active threads.
    if (m_screenshot)
        sections->addWidget(buildScreenshotButton());
    if (m_thread.context.applicationName || !m_thread.attachments.isEmpty())
        sections->addWidget(buildContext());
    if (m_thread.status == ThreadStatus::active)
        sections->addWidget(buildActionRow());
    sections->addStretch(1);

    // The old page may be the sender of the click that led here: let it finish first.
    if (QWidget* old = takeWidget())
        old->deleteLater();
    // setWidget gives the page to the scroll area; takeWidget above released the old page so
    // deleteLater could dispose of it.
    setWidget(page);
    // Reapplies the scroll offset read at the start.
    verticalScrollBar()->setValue(scrolled);
}

QWidget* ThreadDetailView::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    auto* titles = new QWidget(header);
    auto* titleStack = stack(titles, 4);
    // The project line appears only when the thread has a project, shown upper-cased.
    if (m_thread.project) {
        auto* project = new ThemedLabel(m_thread.project->toUpper(), PocketwispTheme::primary, titles);
        project->setObjectName(QStringLiteral("detailProject"));
        project->setFont(textFont(TextStyle::subheadline, QFont::Bold));
        titleStack->addWidget(project);
    }
    auto* created = new ThemedLabel(abbreviatedDateTime(m_thread.createdAt), PocketwispTheme::secondaryInk, titles);
    created->setObjectName(QStringLiteral("detailCreatedAt"));
    created->setFont(textFont(TextStyle::callout));
    titleStack->addWidget(created);
    row->addWidget(titles, 0, Qt::AlignTop);
    row->addStretch(1);

    auto* actions = new QToolButton(header);
    actions->setObjectName(QStringLiteral("actionsMenuButton"));
    actions->setText(QStringLiteral("Actions"));
    actions->setAccessibleName(QStringLiteral("Actions"));
    actions->setIcon(symbolIcon(QStringLiteral("ellipsis.circle")));
    actions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the menu on any press of the button, without a separate arrow.
    actions->setPopupMode(QToolButton::InstantPopup);
    // The menu is parented to the button and built again with each page, so its entries always
    // match the current status.
    actions->setMenu(buildActionsMenu(actions));
    row->addWidget(actions, 0, Qt::AlignTop);
    return header;
}

QMenu* ThreadDetailView::buildActionsMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("actionsMenu"));
    // Each entry gets an object name and runs its effect when triggered; with this as the
    // connection's context, the connection ends when the view is destroyed.
    const auto add = [this, menu](const QString& name, const QString& text, std::function<void()> effect) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [effect = std::move(effect)] { effect(); });
    };
    // Each store operation runs on its own; the store reports its failures itself.
    if (m_thread.status == ThreadStatus::active) {
        // The lambdas read m_thread when triggered, so they act on whichever copy of the thread
        // the view holds at that moment.
        add(QStringLiteral("archiveButton"), QStringLiteral("Archive"), [this] { m_appState.archive(m_thread); });
        add(QStringLiteral("completeAction"), QStringLiteral("Complete"), [this] { m_appState.complete(m_thread); });
        menu->addSeparator();
    }
    // Deleted threads offer Restore and permanent deletion; every other status, active included,
    // offers moving to Recently Deleted.
    if (m_thread.status == ThreadStatus::deleted) {
        add(QStringLiteral("restoreButton"), QStringLiteral("Restore"), [this] { m_appState.restore(m_thread); });
        // Permanent deletion goes through a confirmation dialog instead of acting at once.
        add(QStringLiteral("deleteButton"), QStringLiteral("Delete Immediately"), [this] { askToDeleteImmediately(); });
    } else {
        add(QStringLiteral("trashButton"), QStringLiteral("Move to Recently Deleted"),
            [this] { m_appState.moveToTrash(m_thread); });
    }
    return menu;
}

QWidget* ThreadDetailView::buildNoteCard()
{
    auto* content = new QWidget;
    auto* layout = stack(content, 12);
    layout->addWidget(heading(QStringLiteral("Where you were"), content));
    auto* note = new QLabel(m_thread.note, content);
    note->setObjectName(QStringLiteral("detailNote"));
    note->setFont(textFont(TextStyle::title3));
    // What the user typed, never markup.
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(note);
    // The divider and the Next action block appear only when the thread has a next action.
    if (m_thread.nextAction) {
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        layout->addWidget(divider);
        layout->addWidget(heading(QStringLiteral("Next action"), content));
        auto* next = detailLine(QStringLiteral("arrow.right.circle.fill"), *m_thread.nextAction, content);
        next->setObjectName(QStringLiteral("detailNextAction"));
        next->setTextFont(textFont(TextStyle::title3, QFont::DemiBold));
        next->label()->setInk(PocketwispTheme::accent);
        next->label()->setWordWrap(true);
        layout->addWidget(next);
    }
    // The content widget goes into the card, which is returned in its place; Expanding lets the
    // card take the column's full width.
    auto* card = new PocketwispCard(content);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return card;
}

QWidget* ThreadDetailView::buildScreenshotButton()
{
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("screenshotButton"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QStringLiteral("Open captured screenshot"));
    button->setAccessibleName(QStringLiteral("Open captured screenshot"));
    // Fixed at 240 px high but free to widen with the column.
    button->setFixedHeight(screenshotHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* face = new QHBoxLayout(button);
    face->setContentsMargins(0, 0, 0, 0);
    auto* thumbnail = new ScreenshotThumbnail(*m_screenshot, screenshotCornerRadius, button);
    // Clicks pass through the thumbnail to the button underneath, so the whole face is clickable.
    thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(thumbnail);
    // Checks at click time for both a callback and a screenshot before showing it under
    // screenshotTitle.
    connect(button, &QPushButton::clicked, this, [this] {
        if (m_screenshot && m_showScreenshot)
            m_showScreenshot(*m_screenshot, screenshotTitle(m_thread));
    });
    return button;
}

QWidget* ThreadDetailView::buildContext()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("contextSection"));
    auto* layout = stack(section, 10);
    layout->addWidget(heading(QStringLiteral("Context"), section));
    const CapturedContext& context = m_thread.context;
    if (context.applicationName) {
        auto* application = detailLine(QStringLiteral("macwindow"), *context.applicationName, section);
        application->setObjectName(QStringLiteral("contextApplication"));
        layout->addWidget(application);
    }
    // The window title line appears only when a title was captured; unlike screenshotTitle, there
    // is no fallback text here.
    if (context.windowTitle) {
        auto* window = detailLine(QStringLiteral("rectangle.on.rectangle"), *context.windowTitle, section);
        window->setObjectName(QStringLiteral("contextWindowTitle"));
        layout->addWidget(window);
    }
    // One row per attachment, with the attachment id stored as a property on both the row and its
    // Open button; the icon is a document for file attachments and a link otherwise.
    for (const ThreadAttachment& attachment : m_thread.attachments) {
        auto* row = new QWidget(section);
        row->setProperty("attachmentId", QVariant::fromValue(attachment.id()));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        const QString icon = attachment.file() ? QStringLiteral("doc") : QStringLiteral("link");
        line->addWidget(detailLine(icon, attachment.displayName(), row), 1);
        auto* open = new QPushButton(QStringLiteral("Open"), row);
        open->setObjectName(QStringLiteral("openAttachmentButton"));
        open->setProperty("attachmentId", QVariant::fromValue(attachment.id()));
        open->setAccessibleName(QStringLiteral("Open ") + attachment.displayName());
        // The attachment is captured by value, so the button still has it after the loop variable
        // is gone.
        connect(open, &QPushButton::clicked, this, [this, attachment] { openAttachment(attachment); });
        line->addWidget(open, 0);
        layout->addWidget(row);
    }
    return section;
}

QWidget* ThreadDetailView::buildActionRow()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    // The button's text and accessible name both come from resumeTitle for the current thread.
    auto* resumeButton = new QPushButton(symbolIcon(QStringLiteral("play.fill")), resumeTitle(), row);
    resumeButton->setObjectName(QStringLiteral("resumeButton"));
    resumeButton->setAccessibleName(resumeTitle());
    resumeButton->setToolTip(QStringLiteral(
        "Bring the captured application forward, or open the only attachment when no app is available."));
    styleResumeButton(resumeButton);
    // Styled again on appearance changes because the stylesheet holds resolved colours; with
    // resumeButton as context, the connection ends when the button is destroyed.
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, resumeButton,
            [resumeButton] { styleResumeButton(resumeButton); });
    connect(resumeButton, &QPushButton::clicked, this, &ThreadDetailView::resume);
    line->addWidget(resumeButton, 0, Qt::AlignVCenter);

    auto* complete = new QPushButton(symbolIcon(QStringLiteral("checkmark")), QStringLiteral("Mark Complete"), row);
    complete->setObjectName(QStringLiteral("completeButton"));
    // Does the same as the menu's Complete entry.
    connect(complete, &QPushButton::clicked, this, [this] { m_appState.complete(m_thread); });
    line->addWidget(complete, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return row;
}

void ThreadDetailView::resume()
{
    // Without a resume service the click does nothing.
    if (!m_services.resume)
        return;
    const auto resumed = m_services.resume->resume(m_thread);
    if (!resumed) {
        // On failure the error's description goes to AppState and the creature state is left
        // unchanged.
        m_appState.setErrorMessage(resumed.error().errorDescription());
        return;
    }
    // Unlike the backpack, the library stays open.
    m_appState.setCreatureState(CreatureState::returning);
}

void ThreadDetailView::openAttachment(const ThreadAttachment& attachment)
{
    // Without an attachment service nothing happens; a failed open sets the app's error message.
    if (!m_services.attachments)
        return;
    const auto opened = m_services.attachments->open(attachment);
    if (!opened)
        m_appState.setErrorMessage(opened.error().errorDescription());
}

void ThreadDetailView::askToDeleteImmediately()
{
    // m_confirmation is a QPointer that clears itself when the box is deleted, so while a dialog
    // is open a second one is not created.
    if (m_confirmation)
        return;
    m_confirmDelete = true;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("deleteConfirmation"));
    // The box is deleted after it closes, which also nulls m_confirmation.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal with open() blocks only this window and returns at once; the outcome arrives
    // through finished.
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Delete this thread immediately?"));
    box->setText(QStringLiteral(
        "This removes the encrypted local record without waiting 30 days. It cannot be undone."));
    QPushButton* remove = box->addButton(QStringLiteral("Delete Immediately"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDeleteButton"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDeleteButton"));
    // Cancel is both the default and the escape button, so neither Return nor Escape deletes.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The flag clears whichever button closed the box; only the destructive button deletes the
    // thread.
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        m_confirmDelete = false;
        if (box->clickedButton() == remove)
            m_appState.deletePermanently(m_thread);
    });
    m_confirmation = box;
    box->open();
}

void ThreadDetailView::restartScreenshotLoading()
{
    // Bumping the generation invalidates any load still in flight: loading thread A under
    // generation 1, then switching to B sets 2, and A's result, tagged 1, is discarded.
    ++m_screenshotGeneration;
    m_loadingScreenshot = true;
    // The coroutine is started but not awaited; it runs until its first co_await and the rest
    // continues after this method returns.
    loadScreenshot(QPointer<ThreadDetailView>(this), m_thread, m_screenshotGeneration);
}

void ThreadDetailView::setScreenshot(std::optional<QImage> image)
{
    // Rebuilds only when something visible changes: no screenshot before and none after skips the
    // rebuild, so a thread without one is not built twice.
    const bool hadOne = m_screenshot.has_value();
    m_screenshot = std::move(image);
    m_loadingScreenshot = false;
    if (hadOne || m_screenshot)
        rebuild();
}

// Static, with a QPointer and by-value parameters, because the coroutine frame lives across
// suspensions: the copied thread stays valid, and self turns null if the view is destroyed
// meanwhile.
QCoro::Task<> ThreadDetailView::loadScreenshot(QPointer<ThreadDetailView> self, Thread thread, quint64 generation)
{
    // Taken before the first suspension, while the caller is still running.
    AppState& appState = self->m_appState;
    const std::optional<QByteArray> bytes = co_await appState.screenshot(thread);
    // After each await the view must still exist and the generation must still match; otherwise
    // the result belongs to a thread no longer shown.
    if (!self || self->m_screenshotGeneration != generation)
        co_return;
    // No stored bytes means no screenshot; setScreenshot still clears the loading flag.
    if (!bytes) {
        self->setScreenshot(std::nullopt);
        co_return;
    }
    // A full-display picture takes a while to decode; the window stays responsive meanwhile.
    auto decoding = QtConcurrent::run(&decodeImage, *bytes);
    const QImage image = co_await decoding;
    if (!self || self->m_screenshotGeneration != generation)
        co_return;
    // Bytes that do not decode give a null image, which is treated as no screenshot.
    self->setScreenshot(image.isNull() ? std::nullopt : std::optional<QImage>(image));
}

} // namespace pw
