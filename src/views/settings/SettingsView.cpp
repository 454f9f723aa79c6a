/*
 * Builds the settings window's two tabs and runs their actions. The shortcut picker saves the
 * user's choice and reloads the stored one each time the window is shown. A backup goes from a
 * file panel, which is replaceable for tests, to a password sheet tied to a fresh request id. It
 * then goes to an asynchronous export or import on AppState, whose outcome is kept as a pending
 * message. That message is shown in an alert only while the window is visible. Erase first opens a
 * confirmation box, then runs AppState's erase. Each dialog deletes itself on close and is tracked
 * through a QPointer, which the destructor deletes first.
 */
#include "SettingsView.h"

#include "ActionRow.h"
#include "BackupPasswordSheet.h"

#include "model/AppState.h"
#include "services/hotkey/HotKeyChoice.h"
#include "views/common/IconLabel.h"
#include "views/common/SymbolGlyph.h"
#include "views/common/TextStyles.h"
#include "views/common/ThemedLabel.h"
#include "views/theme/PocketwispCard.h"
#include "views/theme/SymbolIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pw {

namespace {

constexpr int contentPadding = 20;
// Sized to the buttons' text rather than the style's larger default, so the four data actions
// fit one row at the window's usual width.
constexpr QSize actionIconSize{14, 14};

// Built from the extension constant, which gives "Pocketwisp Backup (*.pocketwispbackup)" for both
// file dialogs.
QString backupFilter()
{
    return QStringLiteral("Pocketwisp Backup (*.%1)").arg(QLatin1String(SettingsView::backupExtension));
}

// The comparison ignores case, so "Wayland" counts too. An unset variable reads as an empty string
// and gives false.
bool isWaylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

// A wrapped text in a theme colour and a text style.
ThemedLabel* inkedText(const QString& text, ThemeColor ink, TextStyle style, QWidget* parent)
{
    auto* label = new ThemedLabel(text, ink, parent);
    label->setFont(textFont(style));
    label->setWordWrap(true);
    return label;
}

ThemedLabel* captionNote(const QString& text, QWidget* parent)
{
    return inkedText(text, PocketwispTheme::secondaryInk, TextStyle::caption, parent);
}

// The button's accessible name is its visible text. The icon is held to actionIconSize so the row
// stays narrow.
QPushButton* symbolButton(const QString& symbol, const QString& text, const char* objectName, QWidget* parent)
{
    auto* button = new QPushButton(symbolIcon(symbol), text, parent);
    button->setIconSize(actionIconSize);
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(text);
    return button;
}

} // namespace

// Both file panels start as the static desktop runners until setSavePanel or setOpenPanel replaces
// them. The tabs are built here, so the hot-key picker exists before showSavedShortcut first runs
// inside buildGeneralTab.
SettingsView::SettingsView(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_savePanel(&SettingsView::runSavePanel)
    , m_openPanel(&SettingsView::runOpenPanel)
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->addTab(buildGeneralTab(), symbolIcon(QStringLiteral("gearshape")), QStringLiteral("General"));
    m_tabs->addTab(buildPrivacyTab(), symbolIcon(QStringLiteral("lock.shield")), QStringLiteral("Privacy"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    layout->addWidget(m_tabs);
}

SettingsView::~SettingsView()
{
    // The dialogs' signals reach back into this view: they go first, while it is whole.
    delete m_passwordSheet.data();
    // Deleting through data() is harmless for a dialog that already closed itself: its
    // self-deletion has already turned the QPointer null, and deleting null does nothing.
    delete m_backupAlert.data();
    delete m_eraseConfirmation.data();
}

QWidget* SettingsView::buildGeneralTab()
{
    // Has no parent here; addTab in the constructor hands it to the tab widget.
    auto* tab = new QWidget;

    auto* capture = new QGroupBox(QStringLiteral("Capture"), tab);
    auto* captureForm = new QFormLayout(capture);
    m_hotKeyPicker = new QComboBox(capture);
    m_hotKeyPicker->setObjectName(QStringLiteral("hotKeyPicker"));
    m_hotKeyPicker->setAccessibleName(QStringLiteral("Global shortcut"));
    // Each item carries the choice's raw value as its data. showSavedShortcut and shortcutPicked
    // find items by that value, never by their position.
    for (const HotKeyChoice choice : allHotKeyChoices)
        m_hotKeyPicker->addItem(title(choice), rawValue(choice));
    showSavedShortcut();
    // Connected after the stored choice is shown: only a pick counts as a change.
    connect(m_hotKeyPicker, &QComboBox::currentIndexChanged, this, &SettingsView::shortcutPicked);
    captureForm->addRow(QStringLiteral("Global shortcut"), m_hotKeyPicker);
    captureForm->addRow(
        captionNote(QStringLiteral("The shortcut captures the frontmost application before Pocketwisp opens."), capture));
    if (isWaylandSession()) {
        auto* wayland = captionNote(
            QStringLiteral("This is a Wayland session: Pocketwisp runs through XWayland, so other applications' "
                           "windows, the global shortcut and screenshots only work with X11 applications."),
            capture);
        wayland->setObjectName(QStringLiteral("waylandNote"));
        captureForm->addRow(wayland);
    }

    auto* behavior = new QGroupBox(QStringLiteral("Behavior"), tab);
    auto* behaviorLayout = new QVBoxLayout(behavior);
    auto* login = new QCheckBox(QStringLiteral("Launch Pocketwisp at login"), behavior);
    login->setObjectName(QStringLiteral("loginSwitch"));
    login->setChecked(false);
    login->setEnabled(false);
    // Nothing installs a login item yet, so nothing may claim one is on.
    connect(login, &QCheckBox::toggled, login, [login](bool on) {
        if (on)
            login->setChecked(false);
    });
    behaviorLayout->addWidget(login);
    behaviorLayout->addWidget(captionNote(
        QStringLiteral("Login-item installation will be offered after the signed release bundle is installed."), behavior));

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(capture);
    layout->addWidget(behavior);
    layout->addStretch(1);
    return tab;
}

QWidget* SettingsView::buildPrivacyTab()
{
    // Returned without a parent for addTab to adopt. Resizable contents with the horizontal bar
    // off keep the stack at the viewport's width, so the labels wrap and the action row wraps its
    // buttons instead of scrolling sideways.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("privacyScrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* stack = new QWidget;
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(18);

    // The privacy card.
    auto* cardContent = new QWidget;
    auto* cardLayout = new QVBoxLayout(cardContent);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(10);
    auto* title = new IconLabel(QStringLiteral("lock.shield.fill"), QStringLiteral("Pocketwisp has no network access"),
                                cardContent);
    title->glyph()->setTint(PocketwispTheme::primary);
    title->label()->setObjectName(QStringLiteral("privacyTitle"));
    title->label()->setInk(PocketwispTheme::primary);
    title->label()->setWordWrap(true);
    title->setTextFont(textFont(TextStyle::title3, QFont::DemiBold));
    cardLayout->addWidget(title);
    auto* statement = new QLabel(
        QStringLiteral("Pocketwisp cannot connect to the internet. Everything it remembers stays encrypted on this "
                       "computer. It never uploads notes, screenshots, audio, app activity, attachments, or usage "
                       "statistics."),
        cardContent);
    statement->setFont(textFont(TextStyle::body));
    statement->setWordWrap(true);
    cardLayout->addWidget(statement);
    cardLayout->addWidget(inkedText(
        QStringLiteral("When you deliberately open an attached web link, Pocketwisp hands that link to your chosen "
                       "browser. Any resulting browser activity is controlled by the browser, not Pocketwisp."),
        PocketwispTheme::secondaryInk, TextStyle::callout, cardContent));
    auto* card = new PocketwispCard(cardContent, stack);
    card->setObjectName(QStringLiteral("privacyCard"));
    layout->addWidget(card);

    // The data actions.
    auto* reveal = symbolButton(QStringLiteral("folder"), QStringLiteral("Reveal Local Data"), "revealDataButton", stack);
    auto* exporting = symbolButton(QStringLiteral("lock.doc"), QStringLiteral("Export Encrypted Backup…"),
                                   "exportButton", stack);
    auto* importing = symbolButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Import Backup…"),
                                   "importButton", stack);
    auto* erase = symbolButton(QStringLiteral("trash"), QStringLiteral("Erase All Pocketwisp Data…"), "eraseButton",
                               stack);
    // Reveal, export and import sit at the leading end, and erase sits at the trailing edge.
    // ActionRow wraps the buttons when the width runs out.
    auto* actions = new settings::ActionRow(stack);
    actions->setObjectName(QStringLiteral("privacyActions"));
    actions->addLeading(reveal);
    actions->addLeading(exporting);
    actions->addLeading(importing);
    actions->setTrailing(erase);
    layout->addWidget(actions);
    // The lambda calls revealData and drops the task it returns.
    connect(reveal, &QPushButton::clicked, this, [this] { revealData(); });
    connect(exporting, &QPushButton::clicked, this, &SettingsView::chooseBackupExport);
    connect(importing, &QPushButton::clicked, this, &SettingsView::chooseBackupImport);
    connect(erase, &QPushButton::clicked, this, &SettingsView::confirmErase);

    layout->addWidget(captionNote(QStringLiteral("The privacy promise covers Pocketwisp. It cannot protect against "
                                                 "malware, root access, or another person using an unlocked user "
                                                 "account."),
                                  stack));
    layout->addStretch(1);

    scroll->setWidget(stack);
    return scroll;
}

// --- Shortcut ---

void SettingsView::showSavedShortcut()
{
    // findData returns -1 when no item holds the saved value, and that index clears the selection.
    // The blocker keeps this programmatic change from reaching shortcutPicked, so showing the
    // window never saves the choice again.
    const int index = m_hotKeyPicker->findData(rawValue(savedHotKeyChoice()));
    const QSignalBlocker quiet(m_hotKeyPicker);
    m_hotKeyPicker->setCurrentIndex(index);
}

void SettingsView::shortcutPicked(int index)
{
    // Saves only when the item's data converts back to a choice. Any other pick is ignored.
    const auto choice = hotKeyChoiceFromRawValue(m_hotKeyPicker->itemData(index).toString());
    if (choice)
        saveHotKeyChoice(*choice);   // keeps it and posts the change notice
}

// --- Backup ---

std::optional<QString> SettingsView::runSavePanel(QWidget* parent, QString suggestedName)
{
    // exec makes the caller wait here. The dialog starts in the home directory with the suggested
    // name filled in, and the default suffix adds the extension when the typed name has none.
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(backupFilter());
    dialog.setDefaultSuffix(QLatin1String(backupExtension));
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile(suggestedName);
    // Cancelling gives nullopt, and so does an accepted dialog with no selected file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> SettingsView::runOpenPanel(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(backupFilter());
    dialog.setDirectory(QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void SettingsView::chooseBackupExport()
{
    // Goes through m_savePanel, so any replacement panel is used. The suggested name becomes
    // "Pocketwisp Backup.pocketwispbackup".
    const auto path = m_savePanel(this, QStringLiteral("Pocketwisp Backup.%1").arg(QLatin1String(backupExtension)));
    // An empty path counts as a cancel, so no sheet opens.
    if (!path || path->isEmpty())
        return;
    // Each pick gets a fresh id, which the sheet's finished handler uses to tell its own request
    // apart from a later one.
    openPasswordSheet(BackupRequest{QUuid::createUuid(), BackupRequest::Mode::exportBackup, *path});
}

void SettingsView::chooseBackupImport()
{
    const auto path = m_openPanel(this);
    if (!path || path->isEmpty())
        return;
    openPasswordSheet(BackupRequest{QUuid::createUuid(), BackupRequest::Mode::importBackup, *path});
}

void SettingsView::openPasswordSheet(BackupRequest request)
{
    // Only one sheet is open at a time. Rejecting the old sheet fires its finished handler while
    // m_backupRequest still holds that sheet's id, so its state is cleared before the new request
    // is stored. Its submitted signal never fires.
    if (m_passwordSheet)
        m_passwordSheet->reject();
    m_backupRequest = request;
    auto* sheet = new BackupPasswordSheet(request, this);
    // With this attribute the sheet deletes itself when it closes, and the QPointer then reads
    // null.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_passwordSheet = sheet;
    // Clears state only while this sheet's id is the current one, so a sheet that finishes late
    // cannot wipe a newer request.
    connect(sheet, &QDialog::finished, this, [this, id = request.id] {
        if (m_backupRequest && m_backupRequest->id == id) {
            m_backupRequest.reset();
            m_passwordSheet = nullptr;
        }
    });
    // The request is captured by value. Confirm emits finished, which resets m_backupRequest,
    // before it emits submitted, so the member would already be empty by the time this handler
    // runs.
    connect(sheet, &BackupPasswordSheet::submitted, this,
            [this, request](QString password) { performBackup(request, std::move(password)); });
    // open shows the sheet window-modal and returns at once, unlike exec.
    sheet->open();
}

QCoro::Task<> SettingsView::performBackup(BackupRequest request, QString password)
{
    // Taken before the first suspension. The view can be destroyed while the backup runs, and the
    // check after the await uses this guard before touching any member.
    QPointer<SettingsView> self(this);
    AppState& state = m_appState;
    // Files on this system need no scoped access grant: the path is used as it is.
    VoidResult result;
    if (request.mode == BackupRequest::Mode::exportBackup) {
        auto exporting = state.exportBackup(std::move(password), request.path);
        result = co_await exporting;
    } else {
        auto importing = state.importBackup(std::move(password), request.path);
        result = co_await importing;
    }
    // If the view is gone, the outcome is dropped and no message is kept.
    if (!self)
        co_return;
    // A failure shows the error's own message. A success picks its text by mode.
    if (!result) {
        setBackupMessage(result.error().message);
    } else if (request.mode == BackupRequest::Mode::exportBackup) {
        setBackupMessage(QStringLiteral(
            "Encrypted backup exported. Keep its password somewhere safe; Pocketwisp cannot recover it."));
    } else {
        setBackupMessage(QStringLiteral("Backup validated and imported."));
    }
}

void SettingsView::setBackupMessage(std::optional<QString> message)
{
    // Stored first, so showEvent can present the message later if the window is hidden now. A
    // nullopt message closes any open alert.
    m_backupMessage = std::move(message);
    presentBackupMessage();
}

void SettingsView::presentBackupMessage()
{
    if (!m_backupMessage) {
        if (m_backupAlert)
            m_backupAlert->close();
        return;
    }
    // While an alert exists, its text is replaced in place. It is reopened only if hideEvent hid
    // it and the window is visible again.
    if (m_backupAlert) {
        // A later backup's outcome replaces the one still showing.
        m_backupAlert->setText(*m_backupMessage);
        if (isVisible() && !m_backupAlert->isVisible())
            m_backupAlert->open();
        return;
    }
    // A message that arrives while the window is closed waits for it to come back.
    if (!isVisible())
        return;
    // Reached only when no alert exists and the window is visible.
    auto* alert = new QMessageBox(this);
    alert->setObjectName(QStringLiteral("backupAlert"));
    alert->setWindowTitle(QStringLiteral("Backup"));
    alert->setText(*m_backupMessage);
    // Plain text shows an error message literally, so markup-like characters in it are not
    // rendered.
    alert->setTextFormat(Qt::PlainText);
    // OK has the reject role and is both the default and the escape button, so Return, Escape and
    // a click all just dismiss the alert.
    QPushButton* ok = alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    alert->setDefaultButton(ok);
    alert->setEscapeButton(ok);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Answered: the closing alert is let go at once, so a later outcome opens a new one.
    connect(alert, &QDialog::finished, this, [this] {
        m_backupAlert = nullptr;
        m_backupMessage.reset();
    });
    // Kept before opening, so a later outcome updates this alert instead of stacking a second one.
    m_backupAlert = alert;
    alert->open();
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Re-reads the stored choice on every show. The signal blocker keeps this from counting as a
    // pick.
    showSavedShortcut();
    // The zero-delay timer runs presentBackupMessage after the show has been handled, when
    // isVisible is already true.
    if (m_backupMessage) {
        // Once the window is up, so the alert has a shown window to sit on.
        QTimer::singleShot(0, this, [this] { presentBackupMessage(); });
    }
}

void SettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden, not answered: the message stays pending until the window shows again.
    if (m_backupAlert && m_backupAlert->isVisible() && !isVisible())
        m_backupAlert->hide();
}

// --- Reveal and erase ---

QCoro::Task<> SettingsView::revealData()
{
    // Awaited only so the task runs to its end; its result is not used.
    auto revealing = m_appState.revealData();
    co_await revealing;
}

void SettingsView::confirmErase()
{
    // A second click while the confirmation is open is ignored.
    if (m_eraseConfirmation)
        return;
    const QString title = QStringLiteral("Erase everything Pocketwisp remembers?");
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("eraseConfirmation"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(
        QStringLiteral("This cannot be undone. Files you attached are not deleted from their original locations."));
    QPushButton* erase = box->addButton(QStringLiteral("Erase Notes, Screenshots, and Reminders"),
                                        QMessageBox::DestructiveRole);
    erase->setObjectName(QStringLiteral("eraseConfirmButton"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("eraseCancelButton"));
    // The safe answer is the one Return gives.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Only the destructive button starts the erase. Cancel or Escape just closes the box.
    connect(box, &QMessageBox::buttonClicked, this, [this, erase](QAbstractButton* clicked) {
        if (clicked == erase)
            eraseEverything();
    });
    // Cleared when the box finishes, so the next click can open a fresh one; the box deletes
    // itself on close.
    connect(box, &QDialog::finished, this, [this] { m_eraseConfirmation = nullptr; });
    m_eraseConfirmation = box;
    box->open();
}

QCoro::Task<> SettingsView::eraseEverything()
{
    // The store outlives its windows; the view may not outlive the erase.
    AppState& state = m_appState;
    // After the await, only the local reference is used, never a member, so the erase completes
    // even if the view has been destroyed.
    auto erasing = state.eraseAll();
    const VoidResult erased = co_await erasing;
    // A failure is reported through the store's error message, not through this view.
    if (!erased)
        state.setErrorMessage(erased.error().message);
}

} // namespace pw
