/*
 * Exercises AppState through the fixture's fakes: loading and the purge of old trashed threads,
 * creating threads from drafts, status changes, deletion and erasing, and the creature's mood over
 * time. Each test drives a coroutine with await or waitUntil so that the fakes' zero-length sleeps
 * and held operations run on the event loop. It then checks the store's published list, error
 * message and mood against the calls and records the fake repository kept. Holding a repository
 * operation lets a test run a second change while the first one is still being saved.
 */
#include "AppStateFixture.h"

#include "model/AppStateError.h"
#include "model/JsonScalars.h"

using namespace pw;
using namespace pw::test;
using namespace Qt::Literals::StringLiterals;

using AppStateLoad = AppStateFixture;
using AppStateCreate = AppStateFixture;
using AppStateChange = AppStateFixture;
using AppStateStore = AppStateFixture;

namespace {

// Only the note is set; every other draft field keeps its default.
ThreadDraft draftWithNote(const QString& note)
{
    ThreadDraft draft;
    draft.note = note;
    return draft;
}

} // namespace

// --- load and purge ---------------------------------------------------------------------

TEST_F(AppStateLoad, TakesTheRepositoryOrderAndSettlesTheMood)
{
    // The active threads get updatedAt 1000 and 1001 and the completed ones 2000 to 2002, so the
    // newest-first order puts the completed ones ahead.
    const auto active = makeThreads(2);
    const auto done = makeThreads(3, ThreadStatus::completed, 2000);
    repository->seed(active + done);
    await(state->load());

    ASSERT_EQ(state->threads().size(), 5);
    for (qsizetype i = 1; i < state->threads().size(); ++i)
        EXPECT_GE(state->threads()[i - 1].updatedAt, state->threads()[i].updatedAt);
    // Only the two active threads count toward the mood; if all five counted, the mood would be
    // full rather than backpack.
    EXPECT_EQ(state->creatureState(), CreatureState::backpack);
    EXPECT_EQ(state->errorMessage(), std::nullopt);
}

TEST_F(AppStateLoad, PurgesRecentlyDeletedStrictlyOlderThanThirtyDays)
{
    // Thirty days is 30 × 86,400 = 2,592,000 seconds before the fixture clock.
    const double cutoff = now.referenceSeconds() - 2'592'000.0;
    auto deletedAt = [](Thread t, std::optional<double> at) {
        t.deletedAt = at ? std::optional(Instant::fromReferenceSeconds(*at)) : std::nullopt;
        return t;
    };
    // With now at 800,000,000 the cutoff is 797,408,000; a deletion exactly on it stays, and only
    // strictly earlier ones are purged.
    Thread exactlyAtCutoff = deletedAt(makeThread(ThreadStatus::deleted, 10), cutoff);
    Thread secondOlder = deletedAt(makeThread(ThreadStatus::deleted, 11), cutoff - 1);
    secondOlder.screenshotID = QUuid::createUuid();
    // A deleted thread without deletedAt has no age to compare, so it is kept.
    Thread withoutDate = deletedAt(makeThread(ThreadStatus::deleted, 12), std::nullopt);
    // Status decides eligibility: an archived thread is kept even though its deletedAt is at zero.
    Thread ancientButArchived = deletedAt(makeThread(ThreadStatus::archived, 13), 0);
    Thread old2 = deletedAt(makeThread(ThreadStatus::deleted, 14), cutoff - 1e6);
    repository->screenshotFiles.insert(*secondOlder.screenshotID, "png");
    repository->seed({exactlyAtCutoff, secondOlder, withoutDate, ancientButArchived, old2});
    // A failed removal leaves the file for next time but the list is cleaned anyway.
    repository->failWith(RepoOp::deletePermanently);

    await(state->load());

    EXPECT_TRUE(stored(exactlyAtCutoff.id));
    EXPECT_TRUE(stored(withoutDate.id));
    EXPECT_TRUE(stored(ancientButArchived.id));
    // Both old trashed threads leave the list even though their deletePermanently calls fail.
    EXPECT_FALSE(stored(secondOlder.id));
    EXPECT_FALSE(stored(old2.id));
    // Only the record removal is set to fail, so the screenshot file is still removed first.
    EXPECT_FALSE(repository->screenshotFiles.contains(*secondOlder.screenshotID));
    EXPECT_EQ(state->errorMessage(), std::nullopt);
    // Three threads remain but none is active, so the mood settles to idle and purge failures set
    // no message.
    EXPECT_EQ(state->creatureState(), CreatureState::idle);

    // A screenshot goes before its record.
    std::vector<std::pair<RepoOp, QUuid>> purgeCalls(repository->calls.begin() + 1, repository->calls.end());
    // The walk follows the loaded order, newest first.
    const std::vector<std::pair<RepoOp, QUuid>> expected{
        {RepoOp::deletePermanently, old2.id},
        {RepoOp::deleteScreenshot, *secondOlder.screenshotID},
        {RepoOp::deletePermanently, secondOlder.id},
    };
    // calls[0] is the loadAll; old2 (updatedAt 14) is purged before secondOlder (updatedAt 11),
    // and the kept threads cause no calls.
    EXPECT_EQ(purgeCalls, expected);
}

TEST_F(AppStateLoad, FailureReportsAndConfusesTheCreature)
{
    repository->failWith(RepoOp::loadAll, storageError(u"The records folder cannot be listed."_s));
    await(state->load());
    // load puts its own sentence in front of the repository's message.
    EXPECT_EQ(state->errorMessage(),
              u"Pocketwisp could not read its local data: The records folder cannot be listed."_s);
    EXPECT_EQ(state->creatureState(), CreatureState::confused);
    EXPECT_TRUE(state->threads().isEmpty());

    // A later save still shows carrying and then settles.
    repository->clearFailure(RepoOp::loadAll);
    // Creating a thread still works after a failed load, and the one new thread gives the mood
    // carrying and then backpack.
    ASSERT_TRUE(await(state->createThread(draftWithNote(u"after"_s))).ok());
    // No loadWith cleared moods, so the confused mood from the failed load is still the first
    // entry.
    EXPECT_EQ(moodSequence(), (std::vector{CreatureState::confused, CreatureState::carrying, CreatureState::backpack}));
}

// --- create -------------------------------------------------------------------------------

TEST_F(AppStateCreate, RejectsABlankNoteAndStoresNothing)
{
    // Spaces, a newline, a tab and a Unicode line separator all count as blank, so the note trims
    // to empty.
    ThreadDraft draft = draftWithNote(u" \n\t \u2028"_s);
    draft.screenshotData = QByteArray("png");
    draft.reminderDate = now.addingSeconds(60);
    // The screenshot and reminder are set as well, to show that validation rejects the draft
    // before any storage or reminder call.
    auto result = await(state->createThread(draft));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().is(ErrorDomain::AppState, static_cast<int>(AppStateErrorCode::noteRequired)));
    EXPECT_EQ(result.error().errorDescription(), u"Write a short note before saving this thread."_s);
    EXPECT_TRUE(repository->calls.empty());
    EXPECT_TRUE(reminders->untouched());
    EXPECT_TRUE(state->threads().isEmpty());
}

TEST_F(AppStateCreate, StoresTrimmedTextsAtTheFront)
{
    loadWith(makeThreads(2));
    // Moving the clock after loading shows that createdAt and updatedAt come from the clock and
    // not from the seeded threads.
    now = Instant::fromReferenceSeconds(900'000'000.0);
    ThreadDraft draft = draftWithNote(u"  Call Ana back \n"_s);
    // An optional text that is only whitespace becomes nullopt, while a padded one is trimmed.
    draft.nextAction = u"   "_s;
    draft.project = u" Q3 "_s;
    draft.context.applicationName = u"Mail"_s;
    draft.attachments = {LinkAttachment{QUuid::createUuid(), std::nullopt, QUrl(u"https://example.com"_s)}};
    ASSERT_TRUE(await(state->createThread(draft)).ok());

    ASSERT_EQ(state->threads().size(), 3);
    // With now at 900,000,000 the new thread is newer than both loaded ones and sits at index 0.
    const Thread& t = state->threads().first();
    EXPECT_EQ(t.note, u"Call Ana back"_s);
    EXPECT_EQ(t.nextAction, std::nullopt);
    EXPECT_EQ(t.project, u"Q3"_s);
    EXPECT_EQ(t.context, draft.context);
    EXPECT_EQ(t.attachments, draft.attachments);
    EXPECT_EQ(t.status, ThreadStatus::active);
    EXPECT_EQ(t.createdAt, now);
    EXPECT_EQ(t.updatedAt, now);
    // The draft has no screenshot and no reminder, so the thread gets no id for either.
    EXPECT_EQ(t.screenshotID, std::nullopt);
    EXPECT_EQ(t.reminder, std::nullopt);
    EXPECT_EQ(t.completedAt, std::nullopt);
    EXPECT_EQ(t.deletedAt, std::nullopt);
    EXPECT_EQ(state->activeThreads().first().id, t.id);
    // The stored record equals the published one field for field.
    EXPECT_EQ(repository->records.value(t.id), t);
}

TEST_F(AppStateCreate, WritesTheScreenshotBeforeTheRecord)
{
    ThreadDraft draft = draftWithNote(u"n"_s);
    draft.screenshotData = QByteArray("\x89PNG");
    ASSERT_TRUE(await(state->createThread(draft)).ok());
    const Thread t = state->threads().first();
    ASSERT_TRUE(t.screenshotID);
    // The screenshot gets a fresh id of its own, distinct from the thread id.
    EXPECT_NE(*t.screenshotID, t.id);
    EXPECT_EQ(repository->screenshotFiles.value(*t.screenshotID), QByteArray("\x89PNG"));
    // The record is saved only after the image write succeeds, so a stored record with a
    // screenshotID always has its image written.
    EXPECT_EQ(repository->operations(), (std::vector{RepoOp::saveScreenshot, RepoOp::save}));
}

TEST_F(AppStateCreate, StorageFailuresReachTheCaller)
{
    ThreadDraft draft = draftWithNote(u"n"_s);
    draft.screenshotData = QByteArray("png");

    repository->failWith(RepoOp::saveScreenshot, storageError(u"disk full"_s));
    auto result = await(state->createThread(draft));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().errorDescription(), u"disk full"_s);
    // A failed screenshot write stops creation before the record save is attempted.
    EXPECT_EQ(repository->operations(), std::vector{RepoOp::saveScreenshot});
    EXPECT_TRUE(repository->records.isEmpty());

    // The record fails after the screenshot was written: the image stays behind.
    repository->clearFailure(RepoOp::saveScreenshot);
    repository->failWith(RepoOp::save, storageError(u"disk full"_s));
    result = await(state->createThread(draft));
    ASSERT_FALSE(result.ok());
    // The one image written by this second attempt stays behind after the record save fails.
    EXPECT_EQ(repository->screenshotFiles.size(), 1);
    EXPECT_TRUE(repository->records.isEmpty());
    EXPECT_TRUE(state->threads().isEmpty());
    // Create failures reach only the caller's result, not errorMessage, and the mood settles back
    // to idle for zero threads.
    EXPECT_EQ(state->errorMessage(), std::nullopt);
    EXPECT_EQ(state->creatureState(), CreatureState::idle);
}

TEST_F(AppStateCreate, ReminderIsScheduledOnlyWhenAllowedFromAnInstalledProgram)
{
    const Error authError{ErrorDomain::Reminder, 1, u"Notifications are unavailable."_s};
    const Error scheduleError{ErrorDomain::Reminder, 2, u"The reminder could not be scheduled."_s};
    struct Case {
        const char* name;
        bool bundle;
        Result<bool> authorization;
        std::optional<Error> scheduleFailure;
        std::optional<QString> expectedError;
        int expectedRequests;
        int expectedScheduled;
    };
    // Each case gives a name, the bundle flag, the authorization the fake returns, an optional
    // scheduling failure, the error the result should carry, and the expected counts of
    // authorization requests and scheduled reminders. A refusal is not an error, and a bare
    // executable never asks for authorization.
    const Case cases[] = {
        {"allowed", true, true, std::nullopt, std::nullopt, 1, 1},
        {"refused", true, false, std::nullopt, std::nullopt, 1, 0},
        {"bare executable", false, true, std::nullopt, std::nullopt, 0, 0},
        {"authorization fails", true, authError, std::nullopt, authError.message, 1, 0},
        {"scheduling fails", true, true, scheduleError, scheduleError.message, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New fakes for each case keep counts and records from carrying over, and makeState must
        // follow so that the new store receives them.
        repository = std::make_shared<FakeThreadRepository>();
        reminders = std::make_shared<FakeReminders>();
        reminders->authorization = c.authorization;
        reminders->scheduleFailure = c.scheduleFailure;
        makeState(c.bundle);

        ThreadDraft draft = draftWithNote(u"n"_s);
        draft.reminderDate = now.addingSeconds(1800);
        auto result = await(state->createThread(draft));

        // The result is expected to be ok exactly when the case names no error.
        EXPECT_EQ(result.ok(), !c.expectedError);
        if (c.expectedError) {
            EXPECT_EQ(result.error().errorDescription(), *c.expectedError);
        }
        EXPECT_EQ(reminders->authorizationRequests, c.expectedRequests);
        EXPECT_EQ(reminders->scheduled.size(), c.expectedScheduled);
        // The record is stored either way; after a failure it only shows at the next load.
        ASSERT_EQ(repository->records.size(), 1);
        const Thread saved = repository->records.first();
        // After a reminder failure the thread is in the repository but is not added to the
        // published list.
        EXPECT_EQ(state->threads().size(), c.expectedError ? 0 : 1);
        // The reminder is kept on the record in every case, including a refusal and a bare
        // executable.
        ASSERT_TRUE(saved.reminder);
        EXPECT_EQ(saved.reminder->scheduledAt, now.addingSeconds(1800));
        const QString id = saved.reminder->notificationIdentifier;
        EXPECT_TRUE(id.startsWith(u"thread-"_s));
        // mid(7) skips the seven characters of thread-; what follows must be an uppercase UUID
        // that differs from the thread's own id.
        EXPECT_EQ(id.mid(7), id.mid(7).toUpper());
        EXPECT_TRUE(json::uuidFromText(id.mid(7)));
        EXPECT_NE(QUuid::fromString(id.mid(7)), saved.id);
    }
}

TEST_F(AppStateCreate, ShowsCarryingForTheWaitThenTheSettledMood)
{
    // Four active threads settle to backpack; the fifth makes five, which is full.
    loadWith(makeThreads(4));
    ASSERT_EQ(state->creatureState(), CreatureState::backpack);
    elapsed.restart();
    ASSERT_TRUE(await(state->createThread(draftWithNote(u"fifth"_s))).ok());

    // Only a lower bound on the gap between carrying and full is checked.
    ASSERT_EQ(moodSequence(), (std::vector{CreatureState::carrying, CreatureState::full}));
    // Qt's coarse timers may fire up to 5% early; no upper bound on a loaded machine.
    EXPECT_GE(moods[1].atMs - moods[0].atMs, 245);
}

TEST_F(AppStateCreate, TheTransientMoodEndsInARefreshWhateverWasSetMeanwhile)
{
    // The task is started but not awaited, so the test can act while carrying is shown.
    auto task = state->createThread(draftWithNote(u"n"_s));
    ASSERT_TRUE(waitUntil([&] { return state->creatureState() == CreatureState::carrying; }));
    // The mood set here does not last: when the transient mood ends, the store recomputes it from
    // the active count, and one thread gives backpack.
    state->setCreatureState(CreatureState::returning);
    ASSERT_TRUE(await(std::move(task)).ok());
    EXPECT_EQ(state->creatureState(), CreatureState::backpack);
}

// --- changes of one thread ----------------------------------------------------------------

TEST_F(AppStateChange, EachChangeSetsItsFieldsAndStampsUpdatedAt)
{
    // base starts with older completedAt and deletedAt values, so each case shows whether an
    // operation overwrites, clears or keeps them.
    Thread base = makeThread(ThreadStatus::active, 1000);
    base.completedAt = Instant::fromReferenceSeconds(500);
    base.deletedAt = Instant::fromReferenceSeconds(600);
    struct Case {
        const char* name;
        std::function<QCoro::Task<>(AppState&, Thread)> operation;
        ThreadStatus status;
        std::optional<Instant> completedAt;
        std::optional<Instant> deletedAt;
    };
    const Instant later = now.addingSeconds(5);
    // complete stamps completedAt, archive keeps both stamps, restore clears deletedAt but keeps
    // completedAt, and moveToTrash stamps deletedAt.
    const Case cases[] = {
        {"complete", [](AppState& s, Thread t) { return s.complete(t); }, ThreadStatus::completed, later, base.deletedAt},
        {"archive", [](AppState& s, Thread t) { return s.archive(t); }, ThreadStatus::archived, base.completedAt, base.deletedAt},
        {"restore", [](AppState& s, Thread t) { return s.restore(t); }, ThreadStatus::active, base.completedAt, std::nullopt},
        {"moveToTrash", [](AppState& s, Thread t) { return s.moveToTrash(t); }, ThreadStatus::deleted, base.completedAt, later},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new repository and store for each case keep an earlier case's save from showing up.
        repository = std::make_shared<FakeThreadRepository>();
        makeState(true);
        loadWith({base});
        // Advancing the clock after loading makes every expected stamp equal later, five seconds
        // after the original now.
        now = later;
        await(c.operation(*state, base));
        const auto t = stored(base.id);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->status, c.status);
        EXPECT_EQ(t->completedAt, c.completedAt);
        EXPECT_EQ(t->deletedAt, c.deletedAt);
        EXPECT_EQ(t->updatedAt, later);
        EXPECT_EQ(t->note, base.note);
        EXPECT_EQ(repository->records.value(base.id), *t);
        EXPECT_EQ(state->errorMessage(), std::nullopt);
    }
}

TEST_F(AppStateChange, StartsFromTheStoredVersionNotTheCopyPassedIn)
{
    const Thread original = makeThread(ThreadStatus::active, 1000, u"stored note"_s);
    loadWith({original});
    Thread stale = original;
    stale.note = u"stale copy"_s;
    stale.project = u"x"_s;
    // The copy passed in has a different note and project; only the status change is applied, on
    // top of the stored version.
    await(state->archive(stale));
    EXPECT_EQ(stored(original.id)->note, u"stored note"_s);
    EXPECT_EQ(stored(original.id)->project, std::nullopt);
}

TEST_F(AppStateChange, FailedSaveKeepsTheOldVersionAndReportsIt)
{
    const Thread original = makeThread(ThreadStatus::active, 1000);
    loadWith({original});
    repository->failWith(RepoOp::save, storageError(u"The record could not be written."_s));
    // archive returns no result, so the save error appears in errorMessage.
    await(state->archive(original));
    EXPECT_EQ(state->errorMessage(), u"The record could not be written."_s);
    // The list compares equal to the original, so the thread keeps its active status and its old
    // updatedAt.
    EXPECT_EQ(state->threads(), QList<Thread>{original});
    EXPECT_EQ(state->creatureState(), CreatureState::backpack);
}

TEST_F(AppStateChange, UnknownThreadIsIgnored)
{
    loadWith(makeThreads(1));
    // A thread whose id was never loaded causes no repository call and no error.
    await(state->archive(makeThread(ThreadStatus::active, 5)));
    EXPECT_TRUE(repository->calls.empty());
    EXPECT_EQ(state->errorMessage(), std::nullopt);
}

TEST_F(AppStateChange, ThreadDeletedWhileItsSaveIsInFlightStaysGone)
{
    const Thread t = makeThread(ThreadStatus::active, 1000);
    loadWith({t, makeThread(ThreadStatus::active, 900)});
    // The save is held so that deletePermanently can run while archive's save is still pending.
    repository->hold(RepoOp::save);
    auto archiving = state->archive(t);
    ASSERT_TRUE(waitUntil([&] { return repository->isWaiting(RepoOp::save); }));

    await(state->deletePermanently(t));
    ASSERT_FALSE(stored(t.id));
    repository->release(RepoOp::save);
    // When the held save finishes, the thread must not return to the list.
    await(std::move(archiving));

    EXPECT_FALSE(stored(t.id));
    EXPECT_EQ(state->threads().size(), 1);
    // One active thread remains, hence backpack.
    EXPECT_EQ(state->creatureState(), CreatureState::backpack);
}

TEST_F(AppStateChange, ReplacesByIdAfterTheListChangedDuringTheSave)
{
    const Thread t = makeThread(ThreadStatus::active, 1000);
    loadWith({t});
    // Only t's save is held, so createThread's save of the new thread can go through.
    repository->hold(RepoOp::save, t.id);
    auto completing = state->complete(t);
    ASSERT_TRUE(waitUntil([&] { return repository->isWaiting(RepoOp::save); }));
    // A new thread lands at the front while the change is stored: t moves to index 1.
    ASSERT_TRUE(await(state->createThread(draftWithNote(u"new"_s))).ok());
    ASSERT_EQ(state->threads()[1].id, t.id);
    repository->release(RepoOp::save, t.id);
    // The completed thread is written back at index 1 by matching its id, not at index 0 where it
    // was when the change started.
    await(std::move(completing));

    ASSERT_EQ(state->threads().size(), 2);
    EXPECT_EQ(state->threads()[0].note, u"new"_s);
    EXPECT_EQ(state->threads()[1].id, t.id);
    EXPECT_EQ(state->threads()[1].status, ThreadStatus::completed);
}

TEST_F(AppStateChange, CompletingShowsCelebratingThenTheSettledMood)
{
    const Thread only = makeThread(ThreadStatus::active, 1000);
    loadWith({only});
    elapsed.restart();
    await(state->complete(only));
    // The only active thread is completed, so the count drops to zero (idle), then celebrating
    // plays and the mood settles to idle again.
    ASSERT_EQ(moodSequence(), (std::vector{CreatureState::idle, CreatureState::celebrating, CreatureState::idle}));
    EXPECT_GE(moods[2].atMs - moods[1].atMs, 265);

    // Even when the thread is gone, and even when asleep.
    moods.clear();
    // 900 seconds is past the 600-second threshold, so the creature sleeps.
    state->updateForInactivity(900);
    // Completing a thread that is not in the list still plays celebrating and then settles by
    // count to idle.
    await(state->complete(makeThread(ThreadStatus::active, 1)));
    EXPECT_EQ(moodSequence(), (std::vector{CreatureState::sleeping, CreatureState::celebrating, CreatureState::idle}));

    // And after a failed save.
    loadWith(makeThreads(2));
    // The save fails, so both threads stay active and the mood settles to backpack after
    // celebrating, with an error message set.
    repository->failWith(RepoOp::save);
    await(state->complete(state->threads().first()));
    EXPECT_EQ(moodSequence(), (std::vector{CreatureState::celebrating, CreatureState::backpack}));
    EXPECT_TRUE(state->errorMessage());
}

TEST_F(AppStateChange, RestoreOfACompletedThenDeletedThreadKeepsCompletedAt)
{
    Thread t = makeThread(ThreadStatus::active, 1000);
    // The thread carries a pending reminder so the test can show that restore does not schedule it
    // again.
    t.reminder = ThreadReminder{now.addingSeconds(60), u"thread-X"_s};
    loadWith({t});
    await(state->complete(t));
    const auto completedAt = stored(t.id)->completedAt;
    // Each step passes the stored copy, so the next operation starts from the latest version.
    await(state->moveToTrash(*stored(t.id)));
    await(state->restore(*stored(t.id)));
    const auto restored = stored(t.id);
    EXPECT_EQ(restored->status, ThreadStatus::active);
    // The completedAt from the complete step survives both the trash and the restore.
    EXPECT_EQ(restored->completedAt, completedAt);
    EXPECT_TRUE(completedAt);
    EXPECT_EQ(restored->deletedAt, std::nullopt);
    // The old reminder is not scheduled again.
    EXPECT_TRUE(reminders->scheduled.isEmpty());
}

TEST_F(AppStateChange, MoveToTrashCancelsTheReminderOnlyFromAnInstalledProgram)
{
    // Runs once as an installed bundle and once as a bare executable.
    for (bool bundle : {true, false}) {
        SCOPED_TRACE(bundle);
        reminders = std::make_shared<FakeReminders>();
        repository = std::make_shared<FakeThreadRepository>();
        makeState(bundle);
        Thread withReminder = makeThread(ThreadStatus::active, 1000);
        withReminder.reminder = ThreadReminder{now, u"thread-ABC"_s};
        Thread without = makeThread(ThreadStatus::active, 900);
        loadWith({withReminder, without});

        // Only the thread with a reminder causes a cancel, and only in the bundle case; the later
        // archive of the same thread adds no second cancel.
        await(state->moveToTrash(withReminder));
        await(state->moveToTrash(without));
        await(state->archive(withReminder));
        EXPECT_EQ(reminders->cancelled, bundle ? QStringList{u"thread-ABC"_s} : QStringList{});
        // Neither thread is active: one is trashed, and the other is trashed and then archived.
        EXPECT_EQ(state->activeThreads().size(), 0);
    }
}

// --- deletion, screenshots, reveal, erase, inactivity ---------------------------------------

TEST_F(AppStateStore, DeletePermanentlyRemovesScreenshotThenRecord)
{
    Thread t = makeThread(ThreadStatus::deleted, 1000);
    t.screenshotID = QUuid::createUuid();
    // The reminder is left alone, because deleting permanently cancels nothing, as checked below.
    t.reminder = ThreadReminder{now, u"thread-R"_s};
    repository->screenshotFiles.insert(*t.screenshotID, "png");
    loadWith({t, makeThread(ThreadStatus::active, 10)});

    await(state->deletePermanently(t));
    EXPECT_FALSE(stored(t.id));
    EXPECT_FALSE(repository->records.contains(t.id));
    EXPECT_TRUE(repository->screenshotFiles.isEmpty());
    EXPECT_EQ(repository->operations(), (std::vector{RepoOp::deleteScreenshot, RepoOp::deletePermanently}));
    EXPECT_TRUE(reminders->cancelled.isEmpty());
}

TEST_F(AppStateStore, DeletePermanentlyStopsAtTheFirstFailure)
{
    // Each step fails in turn; the thread stays both listed and stored, and the failing step is
    // the last call, so a failed screenshot removal never reaches the record removal.
    for (RepoOp failing : {RepoOp::deleteScreenshot, RepoOp::deletePermanently}) {
        repository = std::make_shared<FakeThreadRepository>();
        makeState(true);
        Thread t = makeThread(ThreadStatus::active, 1000);
        t.screenshotID = QUuid::createUuid();
        loadWith({t});
        repository->failWith(failing, storageError(u"cannot remove"_s));
        await(state->deletePermanently(t));
        EXPECT_EQ(state->errorMessage(), u"cannot remove"_s);
        EXPECT_TRUE(stored(t.id));
        EXPECT_TRUE(repository->records.contains(t.id));
        EXPECT_EQ(repository->calls.back().first, failing);
        // A failed deletion emits no mood change.
        EXPECT_TRUE(moods.empty());
    }
}

TEST_F(AppStateStore, ScreenshotForAThreadGivesBytesOrNothing)
{
    Thread with = makeThread(ThreadStatus::active, 1);
    with.screenshotID = QUuid::createUuid();
    Thread missingFile = makeThread(ThreadStatus::active, 2);
    missingFile.screenshotID = QUuid::createUuid();
    repository->screenshotFiles.insert(*with.screenshotID, "png");

    // Three cases yield nothing: a screenshot id whose file is absent, a thread without a
    // screenshot id, and a failed load; none of them sets an error message.
    EXPECT_EQ(await(state->screenshot(with)), QByteArray("png"));
    EXPECT_EQ(await(state->screenshot(missingFile)), std::nullopt);
    EXPECT_EQ(await(state->screenshot(makeThread(ThreadStatus::active, 3))), std::nullopt);
    repository->failWith(RepoOp::loadScreenshot);
    EXPECT_EQ(await(state->screenshot(with)), std::nullopt);
    EXPECT_EQ(state->errorMessage(), std::nullopt);
}

TEST_F(AppStateStore, RevealShowsTheDataDirectory)
{
    await(state->revealData());
    // revealData passes the repository's data directory to the folder revealer.
    EXPECT_EQ(revealer->revealed, QStringList{repository->dataDirectory()});
}

TEST_F(AppStateStore, EraseAllEmptiesTheStoreOrLeavesItWhole)
{
    const auto threads = makeThreads(3);
    loadWith(threads);

    // A failed erase is reported only through the result, and the list, mood and error message
    // stay as they were.
    repository->failWith(RepoOp::eraseAll, storageError(u"The device key could not be removed."_s));
    auto failed = await(state->eraseAll());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().errorDescription(), u"The device key could not be removed."_s);
    EXPECT_EQ(state->threads().size(), 3);
    EXPECT_EQ(state->creatureState(), CreatureState::backpack);
    EXPECT_EQ(state->errorMessage(), std::nullopt);

    repository->clearFailure(RepoOp::eraseAll);
    ASSERT_TRUE(await(state->eraseAll()).ok());
    EXPECT_TRUE(state->threads().isEmpty());
    EXPECT_EQ(state->creatureState(), CreatureState::idle);
    // removeAll ran on both erase attempts in the bundle, the failed one included, giving 2.
    EXPECT_EQ(reminders->removeAllCalls, 2);

    makeState(false);
    ASSERT_TRUE(await(state->eraseAll()).ok());
    // A store built as a bare executable does not call removeAll, so the count stays at 2.
    EXPECT_EQ(reminders->removeAllCalls, 2);
}

TEST_F(AppStateStore, InactivitySleepsAndWakes)
{
    loadWith(makeThreads(5));
    state->setCreatureState(CreatureState::returning);
    // 599.9 seconds is below the 600-second threshold, so returning stays.
    state->updateForInactivity(599.9);
    EXPECT_EQ(state->creatureState(), CreatureState::returning);
    state->updateForInactivity(600.0);
    EXPECT_EQ(state->creatureState(), CreatureState::sleeping);
    // A short inactivity wakes the sleeping creature to the settled mood for five active threads,
    // which is full.
    state->updateForInactivity(3.0);
    EXPECT_EQ(state->creatureState(), CreatureState::full);
}

TEST_F(AppStateStore, SignalsFollowThePublishedValues)
{
    int threadSignals = 0;
    int errorSignals = 0;
    QObject::connect(state.get(), &AppState::threadsChanged, [&] { ++threadSignals; });
    QObject::connect(state.get(), &AppState::errorMessageChanged, [&] { ++errorSignals; });
    loadWith(makeThreads(1));
    // Load emits threadsChanged at least once, and archive emits it again.
    EXPECT_GE(threadSignals, 1);
    const int afterLoad = threadSignals;
    await(state->archive(state->threads().first()));
    EXPECT_GT(threadSignals, afterLoad);
    state->setErrorMessage(u"x"_s);
    state->setErrorMessage(std::nullopt);
    // Setting a message and then clearing it emits once for each change.
    EXPECT_EQ(errorSignals, 2);
}

TEST_F(AppStateStore, ActiveThreadsAreNewestFirstAndStableOnTies)
{
    Thread a = makeThread(ThreadStatus::active, 50);
    Thread b = makeThread(ThreadStatus::active, 100);
    Thread c = makeThread(ThreadStatus::active, 50);
    Thread done = makeThread(ThreadStatus::completed, 200);
    // a and c tie at updatedAt 50, and their order in the loaded list is collected below as the
    // reference.
    loadWith({a, b, c, done});
    // The loaded list is newest first with ties in the repository's order; activeThreads
    // must keep that order for a and c.
    QList<QUuid> listOrder;
    for (const auto& t : state->threads()) {
        if (t.status == ThreadStatus::active && t.updatedAt == a.updatedAt)
            listOrder.append(t.id);
    }
    const auto active = state->activeThreads();
    ASSERT_EQ(active.size(), 3);
    EXPECT_EQ(active[0].id, b.id);
    // b at 100 leads, the completed thread is excluded, and the tied pair must keep the list's
    // order.
    EXPECT_EQ((QList<QUuid>{active[1].id, active[2].id}), listOrder);
}

TEST_F(AppStateStore, OperationsPendingWhenTheStoreGoesAwayDoNotTouchIt)
{
    loadWith(makeThreads(1));
    repository->hold(RepoOp::save);
    auto completing = state->complete(state->threads().first());
    ASSERT_TRUE(waitUntil([&] { return repository->isWaiting(RepoOp::save); }));
    // The store is destroyed while complete's save is held; after release the task must finish
    // without touching the destroyed store, and SUCCEED records that the test got this far.
    state.reset();
    repository->release(RepoOp::save);
    await(std::move(completing));
    SUCCEED();
}
