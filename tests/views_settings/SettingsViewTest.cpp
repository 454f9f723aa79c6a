/*
 * Drives the settings view end to end through the fixture. It checks the tab and privacy texts,
 * the action buttons' layout at two widths, the note shown only in wayland sessions, and the
 * disabled login switch. It checks the shortcut picker, which writes its raw value into QSettings
 * and posts one notice per change. It runs backup export and import through the replaced file
 * panels, the password sheet and the backup alert, including an outcome that arrives while the
 * window is hidden. It also covers revealing the data folder and erasing after confirmation.
 * Asynchronous results are awaited with waitUntil, and spinFor gives the event loop a short time
 * before checking that something did not happen.
 */
#include "SettingsFixture.h"

#include "services/hotkey/HotKeyChoice.h"
#include "services/hotkey/HotKeyNotifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>

using namespace pw;
using namespace pw::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Compared with the whole alert text, so any change in wording fails the tests.
const QString exportedText =
    u"Encrypted backup exported. Keep its password somewhere safe; Pocketwisp cannot recover it."_s;
const QString importedText = u"Backup validated and imported."_s;
// Used both to seal fixture backups and to type into the sheet; the wrong-password case types
// something else.
const QString password = u"correct horse"_s;

Thread makeThread(const QString& note)
{
    Thread t;
    t.id = QUuid::createUuid();
    // The fixed instants place creation before the last update.
    t.createdAt = Instant::fromReferenceSeconds(1000);
    t.updatedAt = Instant::fromReferenceSeconds(1100);
    t.status = ThreadStatus::active;
    t.note = note;
    return t;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only if the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList labelTexts(const QWidget& root)
{
    QStringList texts;
    // Searches all descendants, so labels on hidden tabs are included.
    for (const QLabel* label : root.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

} // namespace

// --- Layout and content ---

class SettingsLayout : public SettingsFixture {};

TEST_F(SettingsLayout, tabsAndPrivacyTextsUseThisSystemsWords)
{
    makeView();
    auto* tabs = child<QTabWidget>("settingsTabs");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), u"General"_s);
    EXPECT_EQ(tabs->tabText(1), u"Privacy"_s);

    const QStringList texts = labelTexts(*view);
    // Contains compares whole strings, so each text must be the entire text of one label.
    for (const QString& expected : {
             u"The shortcut captures the frontmost application before Pocketwisp opens."_s,
             u"Login-item installation will be offered after the signed release bundle is installed."_s,
             u"Pocketwisp has no network access"_s,
             u"Pocketwisp cannot connect to the internet. Everything it remembers stays encrypted on this computer. "
             u"It never uploads notes, screenshots, audio, app activity, attachments, or usage statistics."_s,
             u"When you deliberately open an attached web link, Pocketwisp hands that link to your chosen browser. "
             u"Any resulting browser activity is controlled by the browser, not Pocketwisp."_s,
             u"The privacy promise covers Pocketwisp. It cannot protect against malware, root access, or another "
             u"person using an unlocked user account."_s,
         })
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();

    // Labels in order, with one ellipsis character each where there are three dots.
    EXPECT_EQ(button("revealDataButton")->text(), u"Reveal Local Data"_s);
    EXPECT_EQ(button("exportButton")->text(), u"Export Encrypted Backup\u2026"_s);
    EXPECT_EQ(button("importButton")->text(), u"Import Backup\u2026"_s);
    EXPECT_EQ(button("eraseButton")->text(), u"Erase All Pocketwisp Data\u2026"_s);
}

TEST_F(SettingsLayout, privacyActionsStayWhollyVisibleDownToTheMinimumWidth)
{
    makeView();
    // Selects the Privacy tab so the scroll area and its buttons are laid out.
    child<QTabWidget>("settingsTabs")->setCurrentIndex(1);
    auto* scroll = child<QScrollArea>("privacyScrollArea");
    ASSERT_NE(scroll, nullptr);
    struct Case {
        int width;
        bool oneRow;   // at the window's usual width they share one row; narrower they may wrap
    };
    // 720 is the usual width, where all four actions share one row; at 640 they may wrap but must
    // still be fully visible.
    for (const Case c : {Case{720, true}, Case{640, false}}) {
        view->resize(c.width, 480);
        // A resize may take effect later; the test waits for the new width, then spins 50 ms for
        // the layout to settle.
        ASSERT_TRUE(waitUntil([&] { return view->width() == c.width; }));
        spinFor(std::chrono::milliseconds(50));
        const QRect visible = scroll->viewport()->rect();
        for (const char* name : {"revealDataButton", "exportButton", "importButton", "eraseButton"}) {
            QPushButton* action = button(name);
            // The button's rectangle is mapped into viewport coordinates and must lie wholly
            // inside it, so a clipped or scrolled-off button fails.
            const QRect shown(action->mapTo(scroll->viewport(), QPoint(0, 0)), action->size());
            EXPECT_TRUE(visible.contains(shown)) << name << " at width " << c.width;
            // The layout never squeezes a button below its size hint.
            EXPECT_GE(action->width(), action->sizeHint().width()) << name;
            if (c.oneRow) {
                EXPECT_EQ(action->y(), button("revealDataButton")->y()) << name << " at width " << c.width;
            }
        }
        if (c.oneRow) {
            // Reveal, Export, Import in order, then Erase held at the far end.
            EXPECT_LT(button("revealDataButton")->geometry().right(), button("exportButton")->x());
            EXPECT_LT(button("exportButton")->geometry().right(), button("importButton")->x());
            EXPECT_LT(button("importButton")->geometry().right(), button("eraseButton")->x());
            // QRect::right is x + width - 1, so Erase ending at width - 1 of privacyActions means
            // it is flush with the far edge.
            EXPECT_EQ(button("eraseButton")->geometry().right(), child<QWidget>("privacyActions")->width() - 1);
        }
    }
}

TEST_F(SettingsLayout, waylandSessionsAreToldOnceAboutTheirLimits)
{
    // The saved optional tells an unset variable from an empty one, so the environment can be
    // restored exactly after the loop.
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("XDG_SESSION_TYPE") ? std::optional(qgetenv("XDG_SESSION_TYPE")) : std::nullopt;
    struct Case {
        const char* session;
        bool noted;
    };
    for (const Case c : {Case{"wayland", true}, Case{"x11", false}, Case{"", false}}) {
        qputenv("XDG_SESSION_TYPE", c.session);
        // Each pass sets the variable and then builds a new view, so the note follows the value
        // present at construction; the view need not be shown for that.
        makeView(/*shown=*/false);
        // Counted by name, so the note must appear exactly once, not merely at least once.
        EXPECT_EQ(view->findChildren<QLabel*>(u"waylandNote"_s).size(), c.noted ? 1 : 0) << c.session;
    }
    if (saved)
        qputenv("XDG_SESSION_TYPE", *saved);
    else
        qunsetenv("XDG_SESSION_TYPE");
}

TEST_F(SettingsLayout, loginSwitchIsOffAndCannotBeTurnedOn)
{
    makeView();
    auto* login = child<QCheckBox>("loginSwitch");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->text(), u"Launch Pocketwisp at login"_s);
    EXPECT_FALSE(login->isEnabled());
    // Both a click and a direct toggle are tried, and the switch must end unchecked either way.
    QTest::mouseClick(login, Qt::LeftButton);
    login->toggle();
    EXPECT_FALSE(login->isChecked());
}

// --- Shortcut ---

class SettingsShortcut : public SettingsFixture {
protected:
    // The notifier is a singleton; the spy is made with the fixture, so it counts only notices
    // posted during the current test.
    QSignalSpy notices{&HotKeyNotifier::instance(), &HotKeyNotifier::pocketwispHotKeyChanged};

    QComboBox* picker() const { return child<QComboBox>("hotKeyPicker"); }
    // Returns the raw stored string, not the title shown in the picker.
    static QString stored() { return QSettings().value(u"hotKeyChoice"_s).toString(); }
};

TEST_F(SettingsShortcut, pickerListsEveryChoiceAndShowsSpaceWhenNothingIsStored)
{
    makeView();
    ASSERT_NE(picker(), nullptr);
    QStringList titles;
    for (int i = 0; i < picker()->count(); ++i)
        titles.append(picker()->itemText(i));
    EXPECT_EQ(titles, (QStringList{u"Super+Shift+Space"_s, u"Super+Shift+T"_s, u"Super+Shift+H"_s,
                                   u"Super+Shift+Return"_s}));
    EXPECT_EQ(picker()->currentText(), u"Super+Shift+Space"_s);
    EXPECT_EQ(picker()->accessibleName(), u"Global shortcut"_s);
    EXPECT_EQ(notices.count(), 0);
    // Showing the default must not write it into the settings.
    EXPECT_FALSE(QSettings().contains(u"hotKeyChoice"_s));
}

TEST_F(SettingsShortcut, aPickSavesTheRawValueAndPostsOneNotice)
{
    struct Case {
        const char* title;
        const char* raw;
    };
    // Each pick differs from the one before it, starting from the default Space, so every pick
    // must save and post one notice; the last goes back to Space.
    const Case cases[] = {{"Super+Shift+H", "h"}, {"Super+Shift+T", "t"}, {"Super+Shift+Return", "returnKey"},
                          {"Super+Shift+Space", "space"}};
    makeView();
    int expectedNotices = 0;
    for (const Case& c : cases) {
        picker()->setCurrentIndex(picker()->findText(QLatin1String(c.title)));
        EXPECT_EQ(stored(), QLatin1String(c.raw)) << c.title;
        EXPECT_EQ(notices.count(), ++expectedNotices) << c.title;
    }
    // Choosing what is already chosen changes nothing.
    picker()->setCurrentIndex(picker()->currentIndex());
    EXPECT_EQ(notices.count(), expectedNotices);
}

TEST_F(SettingsShortcut, storedChoiceIsShownWithoutANotice)
{
    // Stored before the view is built, so the picker must start on it.
    QSettings().setValue(u"hotKeyChoice"_s, u"returnKey"_s);
    makeView();
    EXPECT_EQ(picker()->currentText(), u"Super+Shift+Return"_s);

    // Changed elsewhere while the window was hidden: shown again on return, still quietly.
    view->hide();
    // Changed while the view is hidden; the picker is expected to pick it up on show without
    // posting a notice.
    QSettings().setValue(u"hotKeyChoice"_s, u"t"_s);
    view->show();
    EXPECT_EQ(picker()->currentText(), u"Super+Shift+T"_s);
    EXPECT_EQ(notices.count(), 0);
}

// --- Backup ---

class SettingsBackup : public SettingsFixture {
protected:
    QString path(const QString& name) const { return files.filePath(name); }

    // Seals the threads with the fake sealing and the shared password, writes the bytes to a file
    // in the temporary folder, and resets the call count, so later checks count only sealing done
    // by the view.
    QString sealedBackup(const QList<Thread>& threads, const QString& name = u"in.pocketwispbackup"_s)
    {
        BackupContent content;
        content.createdAt = Instant::fromReferenceSeconds(2000);
        content.threads = threads;
        const QString file = path(name);
        EXPECT_TRUE(writeFile(file, sealing->encrypt(content, password).value()));
        sealing->calls = 0;
        return file;
    }
};

TEST_F(SettingsBackup, exportProposesTheBackupNameAndReportsSuccess)
{
    // The store is loaded before export.
    await(state->load());
    savePanelAnswer = path(u"mine.pocketwispbackup"_s);
    makeView();

    runBackup("exportButton", password);
    // The save panel ran once and was offered the default backup name.
    EXPECT_EQ(suggestedNames, QStringList{u"Pocketwisp Backup.pocketwispbackup"_s});
    EXPECT_EQ(openSheet(), nullptr);
    // After confirming, the sheet is gone and the view no longer holds a pending request.
    EXPECT_FALSE(view->backupRequest());

    QMessageBox* alert = waitForBox("backupAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), u"Backup"_s);
    EXPECT_EQ(alert->text(), exportedText);
    EXPECT_TRUE(QFile::exists(*savePanelAnswer));
    // Exactly one sealing call, made by the export itself.
    EXPECT_EQ(sealing->calls, 1);

    QPushButton* ok = boxButton(alert, u"OK"_s);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(alert->buttons().size(), 1);
    ok->click();
    // Dismissing the alert clears the stored backup message.
    EXPECT_FALSE(view->backupMessage());
}

TEST_F(SettingsBackup, outcomesAreReportedInTheBackupAlert)
{
    const Thread kept = makeThread(u"kept"_s);
    struct Case {
        const char* why;
        const char* button;
        // A function rather than a value, so sealedBackup runs inside the loop after the state is
        // rebuilt and its call-count reset still applies.
        std::function<QString()> file;   // what the panel answers
        QString password;
        std::function<bool(const QString&)> expected;
    };
    auto exactly = [](QString text) { return [text](const QString& shown) { return shown == text; }; };
    auto startsWith = [](QString text) { return [text](const QString& shown) { return shown.startsWith(text); }; };
    const Case cases[] = {
        {"import of a good backup", "importButton", [&] { return sealedBackup({kept}); }, password,
         exactly(importedText)},
        {"import with the wrong password", "importButton", [&] { return sealedBackup({kept}); },
         u"not the password"_s, exactly(FakeSealing::wrongPassword().message)},
        {"import of a vanished file", "importButton", [&] { return path(u"gone.pocketwispbackup"_s); }, password,
         startsWith(u"The file \u201Cgone.pocketwispbackup\u201D could not be read"_s)},
        {"export into a missing folder", "exportButton", [&] { return path(u"missing/out.pocketwispbackup"_s); },
         password, startsWith(u"The file \u201Cout.pocketwispbackup\u201D could not be saved"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets a fresh state, an emptied repository and a new view, so an earlier import
        // cannot add to this case's thread count.
        makeState();
        repository->records.clear();
        await(state->load());
        const QString file = c.file();
        // Both panels get the same file, since each case uses only the one its button opens.
        savePanelAnswer = file;
        openPanelAnswer = file;
        makeView();

        runBackup(c.button, c.password);
        QMessageBox* alert = waitForBox("backupAlert");
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->windowTitle(), u"Backup"_s);
        EXPECT_TRUE(c.expected(alert->text())) << alert->text().toStdString();
        // Applying the case's own matcher to the success text tells whether this is the success
        // case; only that case imports its one thread.
        const bool imported = c.expected(importedText);
        EXPECT_EQ(state->threads().size(), imported ? 1 : 0);
        boxButton(alert, u"OK"_s)->click();
    }
}

TEST_F(SettingsBackup, cancelledPanelsLeaveEverythingAsItWas)
{
    makeView();
    // No panel answer is set, so both panels act as cancelled.
    for (const char* name : {"exportButton", "importButton"}) {
        button(name)->click();
        EXPECT_EQ(openSheet(), nullptr) << name;
        EXPECT_FALSE(view->backupRequest()) << name;
    }
    // The save panel and the open panel each ran exactly once.
    EXPECT_EQ(suggestedNames.size(), 1);
    EXPECT_EQ(openPanelRuns, 1);
    // Spins briefly so a late alert would have time to appear before the check.
    spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(child<QMessageBox>("backupAlert"), nullptr);
    EXPECT_EQ(sealing->calls, 0);
}

TEST_F(SettingsBackup, cancellingThePasswordSheetPerformsNothing)
{
    savePanelAnswer = path(u"out.pocketwispbackup"_s);
    makeView();
    button("exportButton")->click();
    BackupPasswordSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The request records its mode and path as soon as the panel answers, before any password is
    // given.
    EXPECT_EQ(view->backupRequest()->mode, BackupRequest::Mode::exportBackup);
    EXPECT_EQ(view->backupRequest()->path, *savePanelAnswer);
    sheet->findChild<QLineEdit*>(u"passwordField"_s)->setText(password);
    sheet->findChild<QPushButton*>(u"passwordSheetCancelButton"_s)->click();

    EXPECT_FALSE(view->backupRequest());
    spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(child<QMessageBox>("backupAlert"), nullptr);
    // Cancelling the sheet writes no file and calls no sealing.
    EXPECT_FALSE(QFile::exists(*savePanelAnswer));
    EXPECT_EQ(sealing->calls, 0);
}

TEST_F(SettingsBackup, everyPickOpensAFreshRequest)
{
    savePanelAnswer = path(u"out.pocketwispbackup"_s);
    makeView();
    // The request ids from two picks are collected; two distinct ids mean each pick made a new
    // request.
    QSet<QUuid> ids;
    for (int i = 0; i < 2; ++i) {
        button("exportButton")->click();
        ASSERT_TRUE(view->backupRequest());
        ids.insert(view->backupRequest()->id);
        // Rejecting closes the sheet so the next click can open a new one.
        openSheet()->reject();
    }
    EXPECT_EQ(ids.size(), 2);
}

TEST_F(SettingsBackup, anOutcomeThatArrivesWhileHiddenWaitsForTheWindow)
{
    // A screenshot read held in flight keeps the export pending while the window closes.
    Thread withShot = makeThread(u"with a screenshot"_s);
    // A screenshot id makes the export read that screenshot from the repository.
    withShot.screenshotID = QUuid::createUuid();
    repository->seed({withShot});
    repository->screenshotFiles.insert(*withShot.screenshotID, "png");
    await(state->load());
    // While held, the screenshot read does not finish until release, which keeps the export
    // pending.
    repository->hold(RepoOp::loadScreenshot);
    savePanelAnswer = path(u"later.pocketwispbackup"_s);
    makeView();

    runBackup("exportButton", password);
    // Waits until the export is actually blocked on the read before hiding.
    ASSERT_TRUE(waitUntil([&] { return repository->isWaiting(RepoOp::loadScreenshot); }));
    // The window is hidden before release, so the outcome arrives while no window is shown.
    view->hide();
    repository->release(RepoOp::loadScreenshot);
    // The outcome is stored on the view as soon as it arrives.
    ASSERT_TRUE(waitUntil([&] { return view->backupMessage().has_value(); }));
    spinFor(std::chrono::milliseconds(50));
    auto* early = child<QMessageBox>("backupAlert");
    // While hidden, the alert is either not created or not visible.
    EXPECT_TRUE(early == nullptr || !early->isVisible());

    view->show();
    // Showing the window again brings up the waiting alert.
    QMessageBox* alert = waitForBox("backupAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), exportedText);
}

// --- Reveal and erase ---

class SettingsData : public SettingsFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so settings are isolated and a state exists to seed.
        SettingsFixture::SetUp();
        repository->seed({makeThread(u"one"_s), makeThread(u"two"_s)});
        await(state->load());
        // Calls made while loading are cleared, so eraseCalls counts only what the view starts.
        repository->calls.clear();
        makeView();
    }

    [[nodiscard]] int eraseCalls() const
    {
        // Counts every recorded eraseAll in the repository's operation log.
        const auto ops = repository->operations();
        return static_cast<int>(std::count(ops.begin(), ops.end(), RepoOp::eraseAll));
    }
};

TEST_F(SettingsData, revealShowsTheDataFolder)
{
    button("revealDataButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !revealer->revealed.isEmpty(); }));
    // Exactly one folder was revealed, and it is the repository's data directory.
    EXPECT_EQ(revealer->revealed, QStringList{repository->dataDirectory()});
}

TEST_F(SettingsData, eraseAsksFirstAndOnlyTheDestructiveAnswerErases)
{
    button("eraseButton")->click();
    QMessageBox* box = waitForBox("eraseConfirmation");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), u"Erase everything Pocketwisp remembers?"_s);
    EXPECT_EQ(box->informativeText(),
              u"This cannot be undone. Files you attached are not deleted from their original locations."_s);
    QPushButton* erase = boxButton(box, u"Erase Notes, Screenshots, and Reminders"_s);
    QPushButton* cancel = boxButton(box, u"Cancel"_s);
    ASSERT_NE(erase, nullptr);
    ASSERT_NE(cancel, nullptr);
    // Only the erase button has the destructive role; Cancel has the reject role.
    EXPECT_EQ(box->buttonRole(erase), QMessageBox::DestructiveRole);
    EXPECT_EQ(box->buttonRole(cancel), QMessageBox::RejectRole);
    EXPECT_EQ(eraseCalls(), 0);

    cancel->click();
    EXPECT_FALSE(box->isVisible());
    // Spins briefly so a late erase would be recorded before the check.
    spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(eraseCalls(), 0);
    EXPECT_EQ(state->threads().size(), 2);

    button("eraseButton")->click();
    box = waitForBox("eraseConfirmation");
    ASSERT_NE(box, nullptr);
    boxButton(box, u"Erase Notes, Screenshots, and Reminders"_s)->click();
    // A confirmed erase empties the threads in the store.
    ASSERT_TRUE(waitUntil([&] { return state->threads().isEmpty(); }));
    EXPECT_EQ(eraseCalls(), 1);
    EXPECT_FALSE(state->errorMessage());
}

TEST_F(SettingsData, aFailedEraseGoesToTheStoresErrorMessage)
{
    // Makes the next eraseAll fail with this storage error.
    repository->failWith(RepoOp::eraseAll, storageError(u"The data folder could not be removed."_s));
    button("eraseButton")->click();
    QMessageBox* box = waitForBox("eraseConfirmation");
    ASSERT_NE(box, nullptr);
    boxButton(box, u"Erase Notes, Screenshots, and Reminders"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return state->errorMessage().has_value(); }));
    EXPECT_EQ(*state->errorMessage(), u"The data folder could not be removed."_s);
    // The failed erase leaves both threads in place.
    EXPECT_EQ(state->threads().size(), 2);
    // The settings window shows no alert of its own for it.
    EXPECT_EQ(child<QMessageBox>("backupAlert"), nullptr);
}
