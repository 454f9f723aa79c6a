/*
 * Gives settings view tests a shown SettingsView over an AppState built on fake repository,
 * revealer and sealing objects. QSettings is redirected into a temporary folder and cleared, so
 * stored choices never leak between tests. The save and open file panels are replaced by callbacks
 * that record what they were asked and return the test's answers. SetUp builds the state, but each
 * test calls makeView itself, after setting panel answers or stored settings as it needs. Helpers
 * find named children, return the visible password sheet, poll for a shown message box, and drive
 * a whole backup through the sheet.
 */
#pragma once

#include "Fakes.h"

#include "model/AppState.h"
#include "support/Await.h"
#include "views/settings/BackupPasswordSheet.h"
#include "views/settings/SettingsView.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace pw::test {

// A shown settings view over an in-memory store, with settings in a temporary folder and the
// file panels answered by the test.
class SettingsFixture : public ::testing::Test {
protected:
    QTemporaryDir settingsDir;
    // Holds the backup files that tests seal or that the panels name.
    QTemporaryDir files;
    // The fakes are shared pointers kept by the fixture, so they outlive each makeState and let
    // tests seed data and inspect calls across rebuilt states.
    std::shared_ptr<FakeThreadRepository> repository = std::make_shared<FakeThreadRepository>();
    std::shared_ptr<FakeFolderRevealer> revealer = std::make_shared<FakeFolderRevealer>();
    std::shared_ptr<FakeSealing> sealing = std::make_shared<FakeSealing>();
    std::unique_ptr<AppState> state;
    std::unique_ptr<SettingsView> view;

    // What the panels answer, and what they were asked.
    std::optional<QString> savePanelAnswer;
    // An empty answer is what a cancelled panel returns; both answers start empty.
    std::optional<QString> openPanelAnswer;
    QStringList suggestedNames;
    int openPanelRuns = 0;

    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        ASSERT_TRUE(files.isValid());
        // The organization and application names pick the settings file, and setPath moves it into
        // settingsDir; clearing it leaves no stored hot key choice from a previous run.
        QCoreApplication::setOrganizationName(QStringLiteral("PocketwispTest"));
        QCoreApplication::setApplicationName(QStringLiteral("views-settings"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings().clear();
        makeState();
    }

    void TearDown() override
    {
        // The view is built over *state, so it is destroyed first.
        view.reset();
        state.reset();
    }

    void makeState()
    {
        AppState::Options options;
        options.folderRevealer = revealer;
        options.backupSealing = sealing;
        // The screenshot and reminder fakes are new on each call and are not kept by the fixture.
        state = std::make_unique<AppState>(repository, std::make_shared<FakeScreenshots>(),
                                           std::make_shared<FakeReminders>(), options);
    }

    void makeView(bool shown = true)
    {
        view = std::make_unique<SettingsView>(*state);
        // The callbacks read the answers when the panel runs, not when the view is made, so tests
        // may set or change an answer after makeView.
        view->setSavePanel([this](QWidget*, QString suggested) {
            suggestedNames.append(suggested);
            return savePanelAnswer;
        });
        view->setOpenPanel([this](QWidget*) {
            ++openPanelRuns;
            return openPanelAnswer;
        });
        view->resize(720, 560);
        // Tests that only inspect children built at construction pass false and skip showing and
        // the exposure wait.
        if (shown) {
            view->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        }
    }

    template <typename T>
    T* child(const char* name) const
    {
        return view->findChild<T*>(QLatin1String(name));
    }

    QPushButton* button(const char* name) const { return child<QPushButton>(name); }

    // Returns the first visible sheet, or null if none is open.
    [[nodiscard]] BackupPasswordSheet* openSheet() const
    {
        // A closed sheet may linger until its deferred deletion.
        for (BackupPasswordSheet* sheet : view->findChildren<BackupPasswordSheet*>()) {
            if (sheet->isVisible())
                return sheet;
        }
        return nullptr;
    }

    // The named message box once it is on screen, or null after a generous wait.
    QMessageBox* waitForBox(const char* name) const
    {
        QMessageBox* found = nullptr;
        waitUntil([&] {
            // Found is reset on every poll, so a box that was shown and then hidden no longer
            // counts; if several are visible, the last one listed wins.
            found = nullptr;
            for (QMessageBox* box : view->findChildren<QMessageBox*>(QLatin1String(name))) {
                if (box->isVisible())
                    found = box;
            }
            return found != nullptr;
        });
        return found;
    }

    // Matches on the visible text and returns null when no button has it or the match is not a
    // QPushButton.
    static QPushButton* boxButton(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == text)
                return qobject_cast<QPushButton*>(candidate);
        }
        return nullptr;
    }

    // Opens the sheet through the export or import button, types the password and confirms.
    void runBackup(const char* buttonName, const QString& password)
    {
        button(buttonName)->click();
        // The sheet is looked for right after the click, so it must already be open by then; with
        // no panel answer set it never opens and the assertion fails.
        BackupPasswordSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("passwordField"));
        field->setText(password);
        sheet->findChild<QPushButton*>(QStringLiteral("passwordSheetConfirmButton"))->click();
    }
};

} // namespace pw::test
