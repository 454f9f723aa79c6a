/*
 * Test base that opens a real ThreadLibraryView over the AppStateFixture's in-memory state. Real
 * resume and attachment services sit in front of fake workspace, launcher and opener adapters.
 * Tests add threads with addThread, call load, then open the window, and reach its parts by object
 * name through the helpers. Screenshot requests from the view are recorded instead of shown.
 */
#pragma once

#include "model/AppStateFixture.h"
#include "resume/ResumeFakes.h"

#include "services/resume/AttachmentService.h"
#include "services/resume/ResumeService.h"
#include "views/library/ContentPlaceholder.h"
#include "views/library/StatusPicker.h"
#include "views/library/ThreadDetailView.h"
#include "views/library/ThreadLibraryView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <optional>

namespace pw::test {

// A library window over an in-memory store, with real resume and attachment services
// driving fake desktop adapters.
class LibraryFixture : public AppStateFixture {
protected:
    // The fakes are declared first because the services take them by reference, and members are
    // built in declaration order.
    FakeWorkspace workspace;
    FakeLauncher launcher;
    FakeOpener opener;
    AttachmentService attachments{opener};
    ResumeService resumer{workspace, launcher, attachments};
    // Each image and title the view asked to show, in order.
    QList<std::pair<QImage, QString>> shownScreenshots;
    std::unique_ptr<ThreadLibraryView> view;

    void TearDown() override
    {
        view.reset();
        // Let deferred deletions and the fake repository's last turns run.
        spinFor(std::chrono::milliseconds(20));
    }

    void open(std::optional<QUuid> initialSelection = std::nullopt, ReturnServices services = {})
    {
        // Tests that pass no services at all get the fixture's real ones. A test that passes only
        // one keeps its choice as given.
        if (!services.resume && !services.attachments)
            services = {&resumer, &attachments};
        view = std::make_unique<ThreadLibraryView>(
            *state, services, initialSelection,
            [this](QImage image, QString title) { shownScreenshots.append({std::move(image), std::move(title)}); });
        // A fixed size keeps the list and detail panes laid out the same in every run.
        view->resize(920, 650);
        view->show();
    }

    // A deleted thread also gets a deletion time of now. The thread only joins seeded, so nothing
    // reaches the state until load is called.
    Thread addThread(ThreadStatus status, double updatedAt, const QString& note = QStringLiteral("note"))
    {
        Thread thread = makeThread(status, updatedAt, note);
        if (status == ThreadStatus::deleted)
            thread.deletedAt = now;
        seeded.append(thread);
        return thread;
    }
    void load() { loadWith(seeded); }

    [[nodiscard]] library::StatusPicker* statusPicker() const
    {
        return view->findChild<library::StatusPicker*>(QStringLiteral("statusPicker"));
    }
    // Clicks the segment as a user would, so the picker's own signal drives the filter.
    void pickStatus(ThreadStatus status) const { statusPicker()->segment(status)->click(); }
    [[nodiscard]] library::ContentPlaceholder* listPlaceholder() const
    {
        return view->findChild<library::ContentPlaceholder*>(QStringLiteral("listPlaceholder"));
    }
    [[nodiscard]] bool listPlaceholderShown() const { return listPlaceholder()->isVisible(); }
    [[nodiscard]] bool detailPlaceholderShown() const
    {
        return view->findChild<library::ContentPlaceholder*>(QStringLiteral("detailPlaceholder"))->isVisible();
    }
    [[nodiscard]] ThreadDetailView* detail() const { return view->detailView(); }

    template <typename T>
    [[nodiscard]] T* inDetail(const QString& name) const
    {
        // Null while no thread is selected, so callers can check for a missing detail without
        // crashing.
        return detail() ? detail()->findChild<T*>(name) : nullptr;
    }
    [[nodiscard]] QAction* menuAction(const QString& name) const
    {
        auto* button = inDetail<QToolButton>(QStringLiteral("actionsMenuButton"));
        // Looks up the action by object name inside the detail's actions menu. This is null when
        // there is no detail or no such button.
        return button ? button->menu()->findChild<QAction*>(name) : nullptr;
    }
    [[nodiscard]] QStringList menuEntries() const
    {
        QStringList entries;
        auto* button = inDetail<QToolButton>(QStringLiteral("actionsMenuButton"));
        // Only the visible entry texts, with separators left out. This needs a detail with its
        // menu button already present.
        for (QAction* action : button->menu()->actions()) {
            if (!action->isSeparator())
                entries.append(action->text());
        }
        return entries;
    }

    // The window-modal box the view opened, once it is up.
    [[nodiscard]] QMessageBox* waitForBox(const QString& name) const
    {
        QMessageBox* box = nullptr;
        // Polls until a box with that name exists and is visible. If the wait gives up, whatever
        // was last found is returned, and that may be null.
        waitUntil([&] {
            box = view->findChild<QMessageBox*>(name);
            return box && box->isVisible();
        });
        return box;
    }
    [[nodiscard]] static QPushButton* boxButton(QMessageBox* box, const QString& text)
    {
        // Matches on the button's exact text and returns null when no button has it.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text)
                return qobject_cast<QPushButton*>(button);
        }
        return nullptr;
    }

    // Threads collected by addThread, handed to the state by load.
    QList<Thread> seeded;
};

} // namespace pw::test
