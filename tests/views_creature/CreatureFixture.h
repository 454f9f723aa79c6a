/*
 * Test base that builds a real CreatureView over an AppState backed by in-memory fakes. Its
 * callbacks count or record every backpack, capture and drag report. The appearance is pinned to
 * light with motion allowed for each test and cleared afterwards. Tests call makeView after any
 * seeding through loadActive, and the mouse helpers send events straight to the view's button with
 * separate local and screen positions.
 */
#pragma once

#include "model/Fakes.h"

#include "model/AppState.h"
#include "support/Await.h"
#include "views/creature/CreatureBadge.h"
#include "views/creature/CreatureButton.h"
#include "views/creature/CreatureView.h"
#include "views/theme/Appearance.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pw::test {

// A creature view over a store of in-memory fakes, recording every callback.
class CreatureFixture : public ::testing::Test {
protected:
    // Members are built in declaration order: the repository before the AppState that uses it, and
    // the state before any view that refers to it.
    std::shared_ptr<FakeThreadRepository> repository = std::make_shared<FakeThreadRepository>();
    std::unique_ptr<AppState> state = std::make_unique<AppState>(
        repository, std::make_shared<FakeScreenshots>(), std::make_shared<FakeReminders>());
    // Stays empty until makeView, so a test can seed the repository or change the callbacks first.
    std::unique_ptr<CreatureView> view;

    // Counters and logs filled by the callbacks. Tests reset them by hand when they loop over
    // several gestures.
    int backpackOpened = 0;
    int captureOpened = 0;
    std::vector<QSizeF> dragChanges;
    std::vector<QSizeF> dragEnds;

    void SetUp() override
    {
        // Both settings are global. Pinning them makes colours and hover animation the same on
        // every machine.
        AppearanceSource::instance().setOverride(Appearance::light);
        AppearanceSource::instance().setReduceMotionOverride(false);
    }

    void TearDown() override
    {
        // The view goes first so that no widget reacts while the overrides are cleared.
        view.reset();
        AppearanceSource::instance().setOverride(std::nullopt);
        AppearanceSource::instance().setReduceMotionOverride(std::nullopt);
    }

    CreatureCallbacks callbacks()
    {
        CreatureCallbacks c;
        // Each callback captures this, so the callbacks must not outlive the fixture.
        c.showBackpack = [this] { ++backpackOpened; };
        c.showCapture = [this] { ++captureOpened; };
        c.dragChanged = [this](QSizeF t) { dragChanges.push_back(t); };
        c.dragEnded = [this](QSizeF t) { dragEnds.push_back(t); };
        return c;
    }

    // Replaces any earlier view, so a test may call makeView once per case.
    void makeView(CreatureCallbacks c)
    {
        view = std::make_unique<CreatureView>(*state, std::move(c));
    }
    void makeView() { makeView(callbacks()); }

    // Each thread gets a fresh id and a creation time one second after the previous one, so their
    // order is fixed. The load is awaited so that the state holds the threads before a view is
    // made.
    void loadActive(int count)
    {
        QList<Thread> threads;
        for (int i = 0; i < count; ++i) {
            Thread t;
            t.id = QUuid::createUuid();
            t.createdAt = Instant::fromReferenceSeconds(1000.0 + i);
            t.updatedAt = t.createdAt;
            t.note = QStringLiteral("note %1").arg(i);
            threads.append(t);
        }
        repository->seed(threads);
        await(state->load());
    }

    [[nodiscard]] CreatureButton* button() const { return view->button(); }
    [[nodiscard]] CreatureBadge* badge() const { return view->badge(); }

    // Mouse events with an explicit screen position: the panel may move under the pointer,
    // so the local and the screen position need not move together.
    void sendMouse(QEvent::Type type, QPointF local, QPointF global, Qt::MouseButtons buttons)
    {
        // Press and release name the left button as the one that changed, while a move names none.
        // The buttons argument is the set held after the event, so release passes NoButton.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->button(), &event);
    }
    void press(QPointF local, QPointF global) { sendMouse(QEvent::MouseButtonPress, local, global, Qt::LeftButton); }
    void moveTo(QPointF local, QPointF global) { sendMouse(QEvent::MouseMove, local, global, Qt::LeftButton); }
    void release(QPointF local, QPointF global) { sendMouse(QEvent::MouseButtonRelease, local, global, Qt::NoButton); }
};

} // namespace pw::test
