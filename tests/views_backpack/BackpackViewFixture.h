/*
 * Gives each backpack view test an AppState loaded from a fake thread repository, and a
 * ResumeService built over a fake workspace, launcher and opener. A test first seeds threads with
 * load, then calls openView. openView builds the BackpackView with callbacks that only count or
 * record what the panel asks for. The other helpers read the shown cards back through each card's
 * threadId property and find named buttons. TearDown destroys the view before the store so that
 * pending work can drain.
 */
#pragma once

#include "model/Fakes.h"
#include "resume/ResumeFakes.h"
#include "support/Await.h"
#include "support/PngBytes.h"

#include "model/AppState.h"
#include "services/resume/AttachmentService.h"
#include "services/resume/ResumeService.h"
#include "views/backpack/BackpackThreadCard.h"
#include "views/backpack/BackpackView.h"

#include <QAbstractButton>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pw::test {

// A backpack over a store of in-memory fakes and a resume service over fake desktop
// services, with every callback the panel makes written down.
class BackpackViewFixture : public ::testing::Test {
protected:
    // One showScreenshot call as received, kept so a test can compare the image size and the
    // title.
    struct ShownScreenshot {
        QImage image;
        QString title;
    };

    std::shared_ptr<FakeThreadRepository> repository = std::make_shared<FakeThreadRepository>();
    std::unique_ptr<AppState> state = std::make_unique<AppState>(
        repository, std::make_shared<FakeScreenshots>(), std::make_shared<FakeReminders>());
    FakeWorkspace workspace;
    FakeLauncher launcher;
    FakeOpener opener;
    // Declared before resumeService, which is built from it, because members are constructed in
    // declaration order.
    AttachmentService attachments{opener};
    ResumeService resumeService{workspace, launcher, attachments};

    int captureRequests = 0;
    int libraryRequests = 0;
    int dismissals = 0;
    QList<ShownScreenshot> shownScreenshots;
    std::unique_ptr<BackpackView> view;

    void TearDown() override
    {
        // The view goes first, while the store it reads from is still alive; the spin afterwards
        // runs what its destruction left queued.
        view.reset();
        // Lets the store's last mood timers and the cards' deferred deletions run out.
        spinFor(std::chrono::milliseconds(20));
    }

    void load(const QList<Thread>& threads)
    {
        repository->seed(threads);
        await(state->load());
    }

    void openView(bool withServices = true)
    {
        BackpackCallbacks callbacks;
        callbacks.showCapture = [this] { ++captureRequests; };
        callbacks.showLibrary = [this] { ++libraryRequests; };
        callbacks.showScreenshot = [this](QImage image, QString title) { shownScreenshots.append({image, title}); };
        callbacks.dismiss = [this] { ++dismissals; };
        // Without services the view gets a default-built ReturnServices, which the resume-button
        // test relies on.
        const ReturnServices services = withServices ? ReturnServices{&resumeService, &attachments} : ReturnServices{};
        view = std::make_unique<BackpackView>(*state, services, std::move(callbacks));
        view->resize(380, 430);
        view->show();
        // A failed ASSERT here returns only from openView, so the calling test should not assume
        // the view is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    static Thread makeThread(double updatedAt, const QString& note = QStringLiteral("note"))
    {
        Thread t;
        t.id = QUuid::createUuid();
        // The creation time sits 100 seconds before the update, so makeThread(1000) yields created
        // 900 and updated 1000.
        t.createdAt = Instant::fromReferenceSeconds(updatedAt - 100);
        t.updatedAt = Instant::fromReferenceSeconds(updatedAt);
        t.note = note;
        return t;
    }

    static QByteArray pngBytes(QSize size = {40, 30}) { return test::pngBytes(size); }

    [[nodiscard]] QList<QUuid> shownIds() const
    {
        QList<QUuid> ids;
        // Follows the view's own card order, which is the display order the tests compare against.
        for (const auto* card : view->cards())
            ids.append(card->property("threadId").toUuid());
        return ids;
    }

    [[nodiscard]] BackpackThreadCard* cardFor(const QUuid& id) const
    {
        // Searches every child named threadCard rather than view->cards(), so a card the view has
        // dropped but not yet deleted would still be found.
        for (auto* card : view->findChildren<BackpackThreadCard*>(QStringLiteral("threadCard"))) {
            if (card->property("threadId").toUuid() == id)
                return card;
        }
        return nullptr;
    }

    template <typename T = QAbstractButton>
    [[nodiscard]] static T* button(const QWidget* parent, const char* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }
};

} // namespace pw::test
