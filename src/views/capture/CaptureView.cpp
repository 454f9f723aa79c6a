/*
 * Runs the capture panel, where the user notes where they were, what comes next and an optional
 * project, attaches files, links and a screenshot, picks a reminder, and saves it all as a new
 * thread. Attachments live in m_attachments, m_screenshotData and m_screenshotTitle; each change
 * ends in rebuildChips, which recreates the chip row from that state. Saving awaits
 * AppState::createThread, then closes through the callbacks or shows the error line. Optional
 * dictation merges a live transcript into the focused text field, and the theme is reapplied
 * whenever the appearance changes.
 */
#include "CaptureView.h"

#include "AttachmentChip.h"
#include "DictationButtonLook.h"
#include "LinkSheet.h"
#include "TranscriptMerge.h"
#include "WebLink.h"

#include "services/resume/FileReference.h"
#include "views/common/AppearanceEvents.h"
#include "views/common/AppearancePalette.h"
#include "views/common/SymbolGlyph.h"
#include "views/common/ThemedLabel.h"
#include "views/creature/CreatureSprite.h"
#include "views/theme/PocketwispTheme.h"
#include "views/theme/SymbolIcons.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace pw {

namespace {

constexpr int outerPadding = 22;
constexpr int groupSpacing = 16;
constexpr int spriteSize = 54;
constexpr int noteMinimumHeight = 96;
constexpr int smallIconSize = 14;
// One hour in seconds: how far past the panel's opening the custom reminder starts.
constexpr double customReminderLead = 3600.0;

QString screenshotUnavailableMessage()
{
    return QStringLiteral("Screenshot access is unavailable. Allow screen capture for Pocketwisp in your desktop settings.");
}

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QDateTime localDateTime(Instant instant)
{
    return instant.toDateTime().toLocalTime();
}

Result<QStringList> pickFilesWithDialog(QWidget* parent)
{
    // A cancelled dialog yields an empty list, which attaches nothing.
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Attach File"));
}

} // namespace

CaptureView::CaptureView(AppState& appState, CapturedContext context, std::unique_ptr<Dictating> speech,
                         CaptureCallbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_context(std::move(context))
    , m_speech(std::move(speech))
    , m_callbacks(std::move(callbacks))
    , m_filePicker(&pickFilesWithDialog)
{
    setObjectName(QStringLiteral("captureView"));

    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("noteEditor"));
    m_note->setAccessibleName(QStringLiteral("Where were you? Required"));
    m_note->setMinimumHeight(noteMinimumHeight);
    // Tab moves on to the next field instead of typing a tab character into the note.
    m_note->setTabChangesFocus(true);

    m_nextAction = new QLineEdit(this);
    m_nextAction->setObjectName(QStringLiteral("nextActionField"));
    m_nextAction->setPlaceholderText(QStringLiteral("The smallest useful next action"));
    m_nextAction->setAccessibleName(QStringLiteral("What comes next?"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(outerPadding, outerPadding, outerPadding, outerPadding);
    layout->setSpacing(groupSpacing);
    layout->addWidget(buildHeader());

    auto* noteGroup = new QVBoxLayout;
    noteGroup->setSpacing(6);
    noteGroup->addWidget(sectionLabel(QStringLiteral("Where were you? *"), this));
    noteGroup->addWidget(m_note);
    layout->addLayout(noteGroup);

    auto* nextActionGroup = new QVBoxLayout;
    nextActionGroup->setSpacing(6);
    nextActionGroup->addWidget(sectionLabel(QStringLiteral("What comes next?"), this));
    nextActionGroup->addWidget(m_nextAction);
    layout->addLayout(nextActionGroup);

    layout->addWidget(buildApplicationRow());
    layout->addWidget(buildCaptureOptions());
    layout->addWidget(buildReminderRow());
    layout->addWidget(buildErrorLine());
    layout->addStretch(1);
    layout->addWidget(buildBottomRow());

    m_linkSheet = new LinkSheet(this);
    connect(m_linkSheet, &LinkSheet::attachRequested, this, &CaptureView::attachLink);

    // Escape cancels and Ctrl+Return holds the thread from anywhere in the panel, also from
    // inside the note editor or with nothing focused. The link sheet is a window of its own
    // and keeps its keys.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &CaptureView::cancel);
    // Both the main Return key and the keypad Enter key hold the thread.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* hold = new QShortcut(keys, this);
        hold->setContext(Qt::WindowShortcut);
        connect(hold, &QShortcut::activated, this, &CaptureView::holdThread);
    }

    // The hold button tracks the note: it is enabled only while nonEmpty accepts the note's text
    // and no save is running.
    connect(m_note, &QPlainTextEdit::textChanged, this, &CaptureView::updateHoldThreadButton);

    // Without a speech service nothing is connected, and updateDictationState computes its look
    // with listening, starting and available all false.
    if (m_speech) {
        connect(m_speech.get(), &Dictating::isListeningChanged, this, &CaptureView::updateDictationState);
        connect(m_speech.get(), &Dictating::isStartingChanged, this, &CaptureView::updateDictationState);
        connect(m_speech.get(), &Dictating::transcriptChanged, this, &CaptureView::mergeTranscript);
        connect(m_speech.get(), &Dictating::errorMessageChanged, this, &CaptureView::showDictationError);
    }
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, &CaptureView::applyTheme);

    // These calls read the widgets the builders created, so they must stay after the builders.
    // Together they set the first state of the hold button, dictation button, screenshot label,
    // reminder picker, hidden error line and chip row.
    updateHoldThreadButton();
    updateDictationState();
    updateScreenshotButton();
    updateCustomReminderPicker();
    setLocalError(std::nullopt);
    rebuildChips();
    applyTheme();

    // Focusing the view passes focus on to the note, and the note takes focus at once so typing
    // can start straight away.
    setFocusProxy(m_note);
    m_note->setFocus(Qt::OtherFocusReason);
}

CaptureView::~CaptureView()
{
    // No session outlives its panel. A start still awaiting its permissions ends quietly
    // when the service goes away with the view.
    if (m_speech) {
        // Disconnecting first keeps any signal emitted while stopping from reaching a view that is
        // being destroyed.
        m_speech->disconnect(this);
        m_speech->stop();
    }
}

void CaptureView::setFilePicker(FilePicker picker)
{
    // An empty picker restores the system dialog, so m_filePicker stays callable.
    m_filePicker = picker ? std::move(picker) : FilePicker(&pickFilesWithDialog);
}

ReminderChoice CaptureView::reminderChoice() const
{
    // Items were added in the order of allReminderChoices, so the index maps straight back. An
    // index of -1, meaning nothing is selected, falls back to none.
    const int index = m_reminderPicker->currentIndex();
    if (index < 0 || index >= static_cast<int>(allReminderChoices.size()))
        return ReminderChoice::none;
    return allReminderChoices[static_cast<std::size_t>(index)];
}

Instant CaptureView::customReminder() const
{
    return Instant::fromDateTime(m_customReminderPicker->dateTime());
}

// MARK: building

QWidget* CaptureView::buildHeader()
{
    auto* header = new QWidget(this);
    m_sprite = new CreatureSprite(CreatureState::idle, header);
    m_sprite->setObjectName(QStringLiteral("captureSprite"));
    m_sprite->setFixedSize(spriteSize, spriteSize);

    auto* title = new QLabel(QStringLiteral("Hold this thread"), header);
    title->setObjectName(QStringLiteral("captureTitle"));
    QFont titleFont = title->font();
    // The title is one and a half times the inherited point size.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);

    m_subtitle = new ThemedLabel(QStringLiteral("Leave yourself a clean place to resume."), PocketwispTheme::secondaryInk,
                                 header);
    m_subtitle->setObjectName(QStringLiteral("captureSubtitle"));

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addStretch(1);
    titles->addWidget(title);
    titles->addWidget(m_subtitle);
    titles->addStretch(1);

    m_dictationButton = new QToolButton(header);
    m_dictationButton->setObjectName(QStringLiteral("dictationButton"));
    m_dictationButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_dictationButton->setIconSize(QSize(20, 20));
    m_dictationButton->setAutoRaise(true);
    // Clicking must leave the keyboard focus in the field being dictated into.
    m_dictationButton->setFocusPolicy(Qt::TabFocus);
    connect(m_dictationButton, &QToolButton::clicked, this, &CaptureView::toggleDictation);

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_sprite);
    row->addLayout(titles, 1);
    row->addWidget(m_dictationButton, 0, Qt::AlignVCenter);
    return header;
}

QWidget* CaptureView::buildApplicationRow()
{
    auto* row = new QWidget(this);

    // Without a known application, the capsule reads "Unknown app".
    const QString applicationName = m_context.applicationName.value_or(QStringLiteral("Unknown app"));
    m_applicationCapsule = new QFrame(row);
    m_applicationCapsule->setObjectName(QStringLiteral("applicationCapsule"));
    m_applicationCapsule->setAccessibleName(applicationName);
    auto* icon = new SymbolGlyph(QStringLiteral("macwindow"), PocketwispTheme::primary, smallIconSize, m_applicationCapsule);
    icon->setObjectName(QStringLiteral("applicationIcon"));
    auto* name = new QLabel(applicationName, m_applicationCapsule);
    name->setObjectName(QStringLiteral("applicationName"));
    auto* capsule = new QHBoxLayout(m_applicationCapsule);
    capsule->setContentsMargins(10, 4, 12, 4);
    capsule->setSpacing(6);
    capsule->addWidget(icon);
    capsule->addWidget(name);

    m_project = new QLineEdit(row);
    m_project->setObjectName(QStringLiteral("projectField"));
    m_project->setPlaceholderText(QStringLiteral("Project (optional)"));
    m_project->setAccessibleName(QStringLiteral("Project (optional)"));

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_applicationCapsule);
    layout->addWidget(m_project, 1);
    return row;
}

QWidget* CaptureView::buildCaptureOptions()
{
    auto* options = new QWidget(this);

    m_attachFileButton = new QPushButton(symbolIcon(QStringLiteral("paperclip")), QStringLiteral("Attach File\u2026"), options);
    m_attachFileButton->setObjectName(QStringLiteral("attachFileButton"));
    connect(m_attachFileButton, &QPushButton::clicked, this, &CaptureView::attachFiles);

    m_attachLinkButton = new QPushButton(symbolIcon(QStringLiteral("link")), QStringLiteral("Attach Link\u2026"), options);
    m_attachLinkButton->setObjectName(QStringLiteral("attachLinkButton"));
    connect(m_attachLinkButton, &QPushButton::clicked, this, &CaptureView::openLinkSheet);

    m_screenshotButton = new QPushButton(symbolIcon(QStringLiteral("camera")), QString(), options);
    m_screenshotButton->setObjectName(QStringLiteral("screenshotButton"));
    connect(m_screenshotButton, &QPushButton::clicked, this, &CaptureView::captureActiveScreen);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_attachFileButton);
    buttons->addWidget(m_attachLinkButton);
    buttons->addWidget(m_screenshotButton);
    buttons->addStretch(1);

    // The row ends with a stretch; chips are inserted before it so they stay packed to the left.
    auto* chipRow = new QWidget;
    chipRow->setObjectName(QStringLiteral("chipRow"));
    m_chipLayout = new QHBoxLayout(chipRow);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(8);
    m_chipLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_chipLayout->addStretch(1);

    m_chipScroller = new QScrollArea(options);
    m_chipScroller->setObjectName(QStringLiteral("chipScroller"));
    m_chipScroller->setWidget(chipRow);
    m_chipScroller->setWidgetResizable(true);
    m_chipScroller->setFrameShape(QFrame::NoFrame);
    m_chipScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tall enough for one chip and the scroll bar, so the panel does not jump when it appears.
    const AttachmentChip probe(QStringLiteral("doc"), QStringLiteral("Screen screenshot"));
    m_chipScroller->setFixedHeight(probe.sizeHint().height() + 4
                                   + m_chipScroller->horizontalScrollBar()->sizeHint().height());
    // The scroll area, its viewport and the chip row are made transparent so the panel's warm
    // surface shows through.
    m_chipScroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    auto* layout = new QVBoxLayout(options);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(buttons);
    layout->addWidget(m_chipScroller);
    return options;
}

QWidget* CaptureView::buildReminderRow()
{
    auto* row = new QWidget(this);
    auto* label = sectionLabel(QStringLiteral("Bring it back"), row);

    m_reminderPicker = new QComboBox(row);
    m_reminderPicker->setObjectName(QStringLiteral("reminderPicker"));
    m_reminderPicker->setAccessibleName(QStringLiteral("Bring it back"));
    // Qt names a combo box on Linux by its current choice, whatever its accessible name: what
    // the picker is for reaches screen readers as the label it is labelled by.
    label->setBuddy(m_reminderPicker);
    for (const ReminderChoice choice : allReminderChoices)
        m_reminderPicker->addItem(title(choice), rawValue(choice));
    m_reminderPicker->setCurrentIndex(0);
    connect(m_reminderPicker, &QComboBox::currentIndexChanged, this, &CaptureView::updateCustomReminderPicker);

    // The custom date starts an hour after the panel opened and offers nothing earlier than
    // now.
    const Instant opened = Instant::now();
    m_customReminderPicker = new QDateTimeEdit(row);
    m_customReminderPicker->setObjectName(QStringLiteral("customReminderPicker"));
    m_customReminderPicker->setAccessibleName(QStringLiteral("Custom reminder"));
    m_customReminderPicker->setCalendarPopup(true);
    m_customReminderPicker->setMinimumDateTime(localDateTime(opened));
    m_customReminderPicker->setDateTime(localDateTime(opened.addingSeconds(customReminderLead)));

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(label);
    layout->addWidget(m_reminderPicker);
    layout->addWidget(m_customReminderPicker);
    layout->addStretch(1);
    return row;
}

QWidget* CaptureView::buildErrorLine()
{
    m_errorLine = new QWidget(this);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorIcon = new SymbolGlyph(QStringLiteral("exclamationmark.triangle.fill"), PocketwispTheme::danger, smallIconSize,
                                  m_errorLine);
    m_errorText = new ThemedLabel({}, PocketwispTheme::danger, m_errorLine);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setWordWrap(true);
    // The error text is selectable so a message can be copied.
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QHBoxLayout(m_errorLine);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_errorIcon, 0, Qt::AlignTop);
    layout->addWidget(m_errorText, 1);
    return m_errorLine;
}

QWidget* CaptureView::buildBottomRow()
{
    auto* row = new QWidget(this);

    m_privacyBadge = new QWidget(row);
    m_privacyBadge->setObjectName(QStringLiteral("privacyBadge"));
    m_privacyBadge->setAccessibleName(QStringLiteral("This thread is encrypted locally and never transmitted"));
    auto* lock = new SymbolGlyph(QStringLiteral("lock.fill"), PocketwispTheme::secondaryInk, smallIconSize - 2, m_privacyBadge);
    lock->setObjectName(QStringLiteral("privacyIcon"));
    m_privacyText = new ThemedLabel(QStringLiteral("Encrypted \u00B7 never transmitted"), PocketwispTheme::secondaryInk,
                                    m_privacyBadge);
    QFont caption = m_privacyText->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_privacyText->setFont(caption);
    auto* badge = new QHBoxLayout(m_privacyBadge);
    badge->setContentsMargins(0, 0, 0, 0);
    badge->setSpacing(4);
    badge->addWidget(lock);
    badge->addWidget(m_privacyText);

    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), row);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancelButton, &QPushButton::clicked, this, &CaptureView::cancel);

    m_holdThreadButton = new QPushButton(QStringLiteral("Hold Thread"), row);
    m_holdThreadButton->setObjectName(QStringLiteral("holdThreadButton"));
    m_holdThreadButton->setDefault(true);
    connect(m_holdThreadButton, &QPushButton::clicked, this, &CaptureView::holdThread);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_privacyBadge);
    layout->addStretch(1);
    layout->addWidget(m_cancelButton);
    layout->addWidget(m_holdThreadButton);
    return row;
}

// MARK: actions

void CaptureView::holdThread()
{
    // The button's enabled state is the one gate for the button and both shortcuts: nothing
    // happens while a save runs or while the note is blank.
    if (!m_holdThreadButton->isEnabled())
        return;
    (void)save();
}

QCoro::Task<> CaptureView::save()
{
    // Repeats the holdThread checks, so a save never runs twice at once or with a blank note.
    if (m_isSaving || !nonEmpty(m_note->toPlainText()))
        co_return;
    // Disables the hold button until the save has ended.
    setSaving(true);

    ThreadDraft draft;
    draft.note = m_note->toPlainText();
    draft.nextAction = m_nextAction->text();
    draft.project = m_project->text();
    draft.context = m_context;
    // The window title saved is the one reported with the screenshot, in place of the captured
    // context's title.
    draft.context.windowTitle = m_screenshotTitle;
    draft.attachments = m_attachments;
    draft.screenshotData = m_screenshotData;
    // The custom date is passed whatever the choice; date() decides from the choice whether it
    // applies.
    draft.reminderDate = date(reminderChoice(), customReminder());

    // The view can be destroyed while createThread is pending. The guarded pointer then turns
    // null, and the task stops before touching any member.
    QPointer<CaptureView> self(this);
    const VoidResult saved = co_await m_appState.createThread(std::move(draft));
    if (!self)
        co_return;
    if (saved) {
        if (m_callbacks.close)
            m_callbacks.close();
        // Closing may have destroyed the panel and this view with it.
        if (!self)
            co_return;
    } else {
        // On failure the panel stays open with the message, and setSaving below re-enables the
        // button so the user can try again.
        setLocalError(saved.error().message);
    }
    setSaving(false);
}

void CaptureView::cancel()
{
    if (m_callbacks.close)
        m_callbacks.close();
}

void CaptureView::attachFiles()
{
    QPointer<CaptureView> self(this);
    const Result<QStringList> picked = m_filePicker(this);
    // The picker may run its own event loop, in which the panel can go away.
    if (!self)
        return;
    if (!picked) {
        setLocalError(picked.error().message);
        return;
    }
    bool changed = false;
    for (const QString& path : *picked) {
        const Result<QByteArray> reference = FileReference::create(path);
        if (!reference) {
            setLocalError(reference.error().message);
            // Stops at the first file that cannot be referenced and keeps the files before it.
            // Example: with three paths where the second fails, the first is attached, the error
            // is shown and the third is skipped.
            break;
        }
        // Each file gets a new id, so picking the same file twice gives two attachments.
        m_attachments.append(FileAttachment{QUuid::createUuid(), QFileInfo(path).fileName(), *reference});
        changed = true;
    }
    if (changed)
        rebuildChips();
}

void CaptureView::openLinkSheet()
{
    m_linkSheet->open();
    // The sheet's field takes the focus so a link can be pasted at once.
    m_linkSheet->field()->setFocus(Qt::OtherFocusReason);
}

void CaptureView::attachLink(const QString& text)
{
    std::optional<LinkAttachment> link = webLinkAttachment(text);
    if (!link) {
        // The sheet stays open with its text so the link can be corrected.
        setLocalError(incompleteLinkMessage());
        return;
    }
    m_attachments.append(std::move(*link));
    m_linkSheet->clearText();
    // Clearing before accepting leaves the sheet empty for the next link.
    m_linkSheet->accept();
    rebuildChips();
}

void CaptureView::removeAttachment(const QUuid& id)
{
    // Removal matches by id, so only the attachment behind the clicked chip goes.
    m_attachments.removeIf([&id](const ThreadAttachment& attachment) { return attachment.id() == id; });
    rebuildChips();
}

void CaptureView::removeScreenshot()
{
    // Only the image goes: the title it came with is still the context's window title.
    m_screenshotData.reset();
    updateScreenshotButton();
    rebuildChips();
}

void CaptureView::captureActiveScreen()
{
    (void)takeScreenshot();
}

QCoro::Task<> CaptureView::takeScreenshot()
{
    const std::shared_ptr<ScreenshotCapturing> service = m_appState.screenshotService();
    // With no screenshot service, the user sees the same message as for a failed capture.
    if (!service) {
        setLocalError(screenshotUnavailableMessage());
        co_return;
    }
    QPointer<CaptureView> self(this);
    // The capture is requested for the display of the captured context's process identifier.
    Result<CapturedScreenshot> captured = co_await service->captureActiveDisplay(m_context.processIdentifier);
    if (!self)
        co_return;
    if (!captured) {
        // Whatever went wrong, the user's remedy is the same; a held screenshot stays.
        setLocalError(screenshotUnavailableMessage());
        co_return;
    }
    // A new capture replaces the held image and its title.
    m_screenshotData = std::move(captured->data);
    m_screenshotTitle = std::move(captured->title);
    updateScreenshotButton();
    rebuildChips();
}

// MARK: dictation

void CaptureView::toggleDictation()
{
    if (!m_speech)
        return;
    if (m_speech->isListening()) {
        m_speech->stop();
        return;
    }
    const Field field = focusedField();
    // Bases from an earlier session are dropped, and the focused field's current text becomes what
    // the transcript is added to. The start's returned value is not used here; state changes
    // arrive through the signals connected in the constructor.
    m_dictationBases.clear();
    m_dictationBases[field] = fieldText(field);
    (void)m_speech->start(QLocale());
}

void CaptureView::mergeTranscript()
{
    const QString transcript = m_speech->transcript();
    if (transcript.isEmpty())
        return;
    const Field target = focusedField();
    // A field the focus moves to during the session keeps its own text in front, rather
    // than having it replaced by the other field's.
    auto base = m_dictationBases.find(target);
    if (base == m_dictationBases.end())
        base = m_dictationBases.emplace(target, fieldText(target)).first;
    // Each update rebuilds the field from the stored base and the current transcript, so earlier
    // versions of the transcript are replaced rather than appended.
    setFieldText(target, combined(base->second, transcript));
}

void CaptureView::showDictationError()
{
    // A cleared message leaves the error line as it is.
    if (auto message = m_speech->errorMessage())
        setLocalError(std::move(message));
}

CaptureView::Field CaptureView::focusedField() const
{
    // The view's own focus child: the field keeps its place while the panel is briefly
    // inactive, and a focused project field counts as no dictation field.
    return focusWidget() == m_nextAction ? Field::nextAction : Field::note;
}

QString CaptureView::fieldText(Field field) const
{
    return field == Field::nextAction ? m_nextAction->text() : m_note->toPlainText();
}

void CaptureView::setFieldText(Field field, const QString& text)
{
    if (field == Field::nextAction) {
        m_nextAction->setText(text);
        return;
    }
    m_note->setPlainText(text);
    // The cursor moves to the end so typing continues after the dictated text.
    m_note->moveCursor(QTextCursor::End);
}

// MARK: state shown

void CaptureView::setLocalError(std::optional<QString> message)
{
    m_localError = std::move(message);
    const QString text = m_localError.value_or(QString());
    m_errorText->setText(text);
    m_errorLine->setAccessibleName(m_localError ? QStringLiteral("Error: ") + text : QString());
    // The line is hidden when there is no message, and announced with an "Error: " prefix when
    // there is one.
    m_errorLine->setVisible(m_localError.has_value());
}

void CaptureView::setSaving(bool saving)
{
    m_isSaving = saving;
    updateHoldThreadButton();
}

void CaptureView::updateHoldThreadButton()
{
    m_holdThreadButton->setEnabled(!m_isSaving && nonEmpty(m_note->toPlainText()).has_value());
}

void CaptureView::updateDictationState()
{
    const bool listening = m_speech && m_speech->isListening();
    const bool starting = m_speech && m_speech->isStarting();
    const bool available = m_speech && m_speech->hasOnDeviceRecognizer(QLocale());
    // A session still listening while the panel is hidden is stopped, and the button's look is not
    // updated in this call.
    if (listening && m_isHidden) {
        m_speech->stop();
        return;
    }
    const DictationButtonLook look = dictationButtonLook(listening, starting, available);
    m_dictationButton->setText(look.label);
    m_dictationButton->setIcon(symbolIcon(look.iconName));
    m_dictationButton->setAccessibleName(look.accessibleName);
    m_dictationButton->setToolTip(look.helpText);
    m_dictationButton->setEnabled(look.enabled);
    // The creature shows listening only while a session listens, not while it is starting.
    m_sprite->setState(listening ? CreatureState::listening : CreatureState::idle);
}

void CaptureView::updateScreenshotButton()
{
    m_screenshotButton->setText(m_screenshotData ? QStringLiteral("Replace Screen Screenshot\u2026")
                                                 : QStringLiteral("Add Screen Screenshot\u2026"));
}

void CaptureView::updateCustomReminderPicker()
{
    const bool custom = reminderChoice() == ReminderChoice::custom;
    // The minimum moves up to the current time each time custom is picked, so a panel left open
    // offers no past times. QDateTimeEdit raises an earlier value to the new minimum.
    if (custom)
        m_customReminderPicker->setMinimumDateTime(QDateTime::currentDateTime());
    m_customReminderPicker->setVisible(custom);
}

void CaptureView::rebuildChips()
{
    for (const QPointer<AttachmentChip>& chip : std::as_const(m_chips)) {
        if (!chip)
            continue;
        // The chip whose button asked for this is still inside its click handler.
        m_chipLayout->removeWidget(chip);
        chip->hide();
        // Unparenting takes the chip out of the view at once, while deletion waits for the event
        // loop.
        chip->setParent(nullptr);
        chip->deleteLater();
    }
    m_chips.clear();

    auto addChip = [this](const QString& iconName, const QString& title, auto remove) {
        auto* chip = new AttachmentChip(iconName, title);
        // Each chip is inserted before the trailing stretch, which stays the layout's last item.
        m_chipLayout->insertWidget(m_chipLayout->count() - 1, chip);
        // A widget added to a row already on screen would otherwise appear only later.
        chip->show();
        connect(chip, &AttachmentChip::removeRequested, this, remove);
        m_chips.append(chip);
        return chip;
    };
    for (const ThreadAttachment& attachment : std::as_const(m_attachments)) {
        const QUuid id = attachment.id();
        addChip(attachment.file() ? QStringLiteral("doc") : QStringLiteral("link"), attachment.displayName(),
                [this, id] { removeAttachment(id); });
    }
    // The screenshot chip comes after all attachment chips, titled by its window or "Screen
    // screenshot".
    if (m_screenshotData) {
        auto* chip = addChip(QStringLiteral("photo"), m_screenshotTitle.value_or(QStringLiteral("Screen screenshot")),
                             [this] { removeScreenshot(); });
        chip->setObjectName(QStringLiteral("screenshotChip"));
    }
    // The chip row takes no space while nothing is held.
    m_chipScroller->setVisible(!m_chips.isEmpty());
}

// MARK: appearance

void CaptureView::applyTheme()
{
    // Setting the palette and the style sheets sends change events that come back through
    // changeEvent; this flag stops that re-entry.
    if (m_applyingTheme)
        return;
    m_applyingTheme = true;
    const QPalette palette = appearancePalette(AppearanceSource::instance().current());
    setPalette(palette);
    const QColor primary = PocketwispTheme::primary.resolved();
    const QColor border = PocketwispTheme::border.resolved();

    // Every text field has the same rounded border in the theme's border colour, primary while
    // it has the focus: the style's own frame is drawn from the window colour and all but
    // vanishes on the dark surface.
    const auto fieldLook = [&](const QString& selector, int radius, const QString& padding) {
        return QStringLiteral("%1 { border: 1px solid %2; border-radius: %3px; padding: %4; background: %5; }"
                              " %1:focus { border-color: %6; }")
            .arg(selector, border.name(), QString::number(radius), padding, palette.color(QPalette::Base).name(),
                 primary.name());
    };
    m_note->setStyleSheet(fieldLook(QStringLiteral("QPlainTextEdit#noteEditor"), 8, QStringLiteral("3px")));
    for (QLineEdit* field : {m_nextAction, m_project})
        field->setStyleSheet(fieldLook(QStringLiteral("QLineEdit#") + field->objectName(), 6, QStringLiteral("3px 5px")));

    QColor capsuleFill = primary;
    // The capsule is tinted with 14% of the primary colour; HexArgb keeps the alpha that a plain
    // name would drop.
    capsuleFill.setAlphaF(0.14);
    m_applicationCapsule->setStyleSheet(
        QStringLiteral("QFrame#applicationCapsule { background: %1; border-radius: 11px; } QLabel { color: %2; }")
            .arg(capsuleFill.name(QColor::HexArgb), primary.name()));

    // Prominent: filled with the primary colour, its text in whichever of white or near-black
    // reads on it.
    const QString onPrimary = primary.lightnessF() > 0.6 ? QStringLiteral("#1C1B1A") : QStringLiteral("#FFFFFF");
    QColor disabledFill = primary;
    disabledFill.setAlphaF(0.4);
    m_holdThreadButton->setStyleSheet(
        QStringLiteral("QPushButton#holdThreadButton { background: %1; color: %2; border: none; border-radius: 6px;"
                       " padding: 5px 16px; font-weight: 600; }"
                       "QPushButton#holdThreadButton:disabled { background: %3; }")
            .arg(primary.name(), onPrimary, disabledFill.name(QColor::HexArgb)));

    // Chips do not follow the appearance by themselves, so each one still alive is restyled here.
    for (const QPointer<AttachmentChip>& chip : std::as_const(m_chips)) {
        if (chip)
            chip->applyTheme();
    }
    update();
    m_applyingTheme = false;
}

void CaptureView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The panel's own background is filled in the theme's warm surface colour beneath its
    // children.
    painter.fillRect(rect(), PocketwispTheme::warmSurface.resolved());
}

void CaptureView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt's own handling runs first; the panel is then restyled only for an appearance change.
    if (isAppearanceChange(event))
        applyTheme();
}

void CaptureView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_isHidden = false;
    // Only a show the program asked for moves focus to the note; a spontaneous one from the window
    // system leaves the user's focus where it was.
    if (!event->spontaneous())
        m_note->setFocus(Qt::OtherFocusReason);
}

void CaptureView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Marking the panel hidden makes updateDictationState stop any session that reports listening
    // later, and any current session is stopped now.
    m_isHidden = true;
    if (m_speech)
        m_speech->stop();
}

} // namespace pw
