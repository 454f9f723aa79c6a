/*
 * Gives each AppState test a new store built over shared in-memory fakes, with a clock that
 * returns the fixture's now field, so a test moves time by assigning now. makeState builds the
 * store and connects a recorder that logs each creatureStateChanged emission with the milliseconds
 * read from elapsed, so tests can check both the order of moods and the gaps between them. A test
 * that replaces a fake pointer must call makeState again, because the store only receives the
 * pointers passed at its construction.
 */
#pragma once

#include "Fakes.h"

#include "model/AppState.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pw::test {

// A store over in-memory fakes, a hand-set clock, and a log of every mood it shows.
class AppStateFixture : public ::testing::Test {
protected:
    // One emitted mood and the milliseconds since makeState, or since the last elapsed.restart(),
    // at which it arrived.
    struct MoodChange {
        CreatureState mood;
        qint64 atMs;
    };

    std::shared_ptr<FakeThreadRepository> repository = std::make_shared<FakeThreadRepository>();
    std::shared_ptr<FakeReminders> reminders = std::make_shared<FakeReminders>();
    std::shared_ptr<FakeScreenshots> screenshots = std::make_shared<FakeScreenshots>();
    std::shared_ptr<FakeFolderRevealer> revealer = std::make_shared<FakeFolderRevealer>();
    std::shared_ptr<FakeSealing> sealing = std::make_shared<FakeSealing>();
    Instant now = Instant::fromReferenceSeconds(800'000'000.0);
    std::unique_ptr<AppState> state;
    std::vector<MoodChange> moods;
    QElapsedTimer elapsed;

    void SetUp() override { makeState(/*isApplicationBundle=*/true); }

    void makeState(bool isApplicationBundle)
    {
        AppState::Options options;
        options.isApplicationBundle = isApplicationBundle;
        options.folderRevealer = revealer;
        options.backupSealing = sealing;
        // The lambda captures this, so the store reads now on every call; assigning now later in a
        // test changes every stamp the store takes after that.
        options.clock = [this] { return now; };
        state = std::make_unique<AppState>(repository, screenshots, reminders, options);
        moods.clear();
        elapsed.start();
        // The store itself is the connection's context, so the recorder disconnects when state is
        // reset or replaced, and an old store cannot append to moods.
        QObject::connect(state.get(), &AppState::creatureStateChanged, state.get(),
                         [this](CreatureState mood) { moods.push_back({mood, elapsed.elapsed()}); });
    }

    // Seeds the repository, loads, and forgets the calls and moods that took.
    void loadWith(const QList<Thread>& threads)
    {
        repository->seed(threads);
        await(state->load());
        repository->calls.clear();
        moods.clear();
    }

    [[nodiscard]] std::vector<CreatureState> moodSequence() const
    {
        std::vector<CreatureState> sequence;
        for (const auto& change : moods)
            sequence.push_back(change.mood);
        return sequence;
    }

    static Thread makeThread(ThreadStatus status, double updatedAt, const QString& note = QStringLiteral("note"))
    {
        Thread t;
        t.id = QUuid::createUuid();
        // createdAt is set 100 seconds before updatedAt, so updatedAt 1000 gives createdAt 900.
        t.createdAt = Instant::fromReferenceSeconds(updatedAt - 100);
        t.updatedAt = Instant::fromReferenceSeconds(updatedAt);
        t.status = status;
        t.note = note;
        return t;
    }

    static QList<Thread> makeThreads(int count, ThreadStatus status = ThreadStatus::active, double firstUpdatedAt = 1000)
    {
        QList<Thread> threads;
        // Each thread is one second newer than the previous one, so a count of 3 starting at 1000
        // gives 1000, 1001 and 1002.
        for (int i = 0; i < count; ++i)
            threads.append(makeThread(status, firstUpdatedAt + i));
        return threads;
    }

    [[nodiscard]] std::optional<Thread> stored(const QUuid& id) const
    {
        for (const auto& t : state->threads()) {
            if (t.id == id)
                return t;
        }
        return std::nullopt;
    }
};

} // namespace pw::test
