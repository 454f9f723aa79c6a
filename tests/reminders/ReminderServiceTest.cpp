/*
 * Runs `ReminderService` end to end over a private session bus with a mock notification server,
 * plus a sealed ledger file in a temporary directory. Each fixture test starts a service with
 * `startService`, which records every `threadRequested` ID in `requested`. The tests then drive
 * schedule, cancel and removeAll, or emit server signals through the bus. They also read the bus's
 * Notify and CloseNotification logs to see what the service sent. Several tests drop and recreate
 * the service, or restart the server, to check what the ledger on disk carries across. The
 * `ReminderServiceWithoutServer` and `ReminderServiceWithoutBus` tests build their own buses to
 * cover a missing, late or unresponsive server.
 */
#include "PrivateNotificationBus.h"
#include "platform/notifications/FreedesktopNotifications.h"
#include "services/reminders/ReminderError.h"
#include "services/reminders/ReminderService.h"
#include "services/reminders/SealedReminderLedgerFile.h"
#include "support/Await.h"
#include "support/InMemoryKeyProvider.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace pw {
namespace {

// Builds a thread with a fresh UUID and a reminder due at `at`. The reminder's notification
// identifier is "thread-" plus another fresh UUID, so identifiers never collide between threads in
// one test.
Thread threadDue(Instant at, QString note = QStringLiteral("Budget review"), std::optional<QString> nextAction = {})
{
    Thread thread;
    thread.id = QUuid::createUuid();
    thread.createdAt = thread.updatedAt = Instant::now();
    thread.note = std::move(note);
    thread.nextAction = std::move(nextAction);
    thread.reminder = ThreadReminder{at, QStringLiteral("thread-") + uuidText(QUuid::createUuid())};
    return thread;
}

// Times are relative to the real clock because the service under test fires on real timers.
Instant inSeconds(double s) { return Instant::now().addingSeconds(s); }

// The body is the next action with its ends trimmed when it has any visible text; otherwise it is
// the note exactly as stored. "\n  Reply to  Ana \t" becomes "Reply to  Ana": the inner double
// space stays.
TEST(ReminderContent, TitleBodyAndSound)
{
    struct Case {
        std::optional<QString> nextAction;
        QString note;
        QString body;
    };
    const Case cases[] = {
        {std::nullopt, "Budget review", "Budget review"},
        {"", "Budget review", "Budget review"},
        {" \t\n ", "Budget review", "Budget review"},
        {"\n  Reply to  Ana \t", "Budget review", "Reply to  Ana"},
        {std::nullopt, "  note kept as stored\n", "  note kept as stored\n"},
    };
    for (const Case& c : cases) {
        const NotificationContent content = reminderContent(threadDue(inSeconds(60), c.note, c.nextAction));
        EXPECT_EQ(content.title, "A thread is ready");
        EXPECT_EQ(content.body, c.body) << c.nextAction.value_or("<absent>").toStdString();
        // Every reminder is silent whatever its text; the Notify test below sees this as the
        // "suppress-sound" hint.
        EXPECT_TRUE(content.silent);
    }
}

class ReminderServiceTest : public testing::Test {
protected:
    // The bus member is built before each test body, and a bus or server that failed to start
    // stops the test here with the reason.
    void SetUp() override { ASSERT_TRUE(bus.failure().isEmpty()) << bus.failure().toStdString(); }

    std::unique_ptr<ReminderService> startService(bool runsFromApplicationBundle = true)
    {
        return startServiceOn(bus, runsFromApplicationBundle);
    }

    // Takes the bus as a parameter so a test can aim a service at a second bus with other
    // capabilities, while still sharing this fixture's ledger path and keys.
    std::unique_ptr<ReminderService> startServiceOn(const test::PrivateNotificationBus& on,
                                                    bool runsFromApplicationBundle = true)
    {
        auto service = std::make_unique<ReminderService>(
            std::make_shared<FreedesktopNotifications>(on.connection()),
            std::make_shared<SealedReminderLedgerFile>(ledgerPath, EncryptionService(keys)), runsFromApplicationBundle);
        // The receiver is the service itself, so the connection ends with it and a dropped service
        // cannot append to `requested`.
        QObject::connect(service.get(), &ReminderService::threadRequested, service.get(),
                         [this](QUuid id) { requested.append(id); });
        test::await(service->start());
        return service;
    }

    // Uses at least `count`, not exactly, since other notifications may already be logged.
    bool waitForNotifies(qsizetype count)
    {
        return test::waitUntil([&] { return bus.notifyCalls().size() >= count; });
    }

    // Schedules a reminder that is already due and waits until the server shows it.
    quint32 showNow(ReminderService& service, const Thread& thread)
    {
        // Counting the calls first lets this work when earlier notifications were already shown.
        const qsizetype before = bus.notifyCalls().size();
        EXPECT_TRUE(test::await(service.schedule(thread)).ok());
        EXPECT_TRUE(waitForNotifies(before + 1));
        EXPECT_TRUE(test::waitUntil([&] { return service.pendingIdentifiers().isEmpty(); }));
        // ...and until the ledger on disk says so, so that a restarted service reads it.
        EXPECT_TRUE(test::waitUntil([&] {
            // Polls the file itself, not the service, because a restarted service only sees what
            // was actually written.
            const Result<ReminderLedger> saved = SealedReminderLedgerFile::read(ledgerPath, EncryptionService(keys));
            return saved.ok() && std::any_of(saved->shown.begin(), saved->shown.end(), [&](const ShownReminder& s) {
                       return s.identifier == thread.reminder->notificationIdentifier;
                   });
        }));
        for (const ShownReminder& shown : service.shownReminders()) {
            if (shown.identifier == thread.reminder->notificationIdentifier)
                return shown.notificationID;
        }
        // Returns 0 after a non-fatal failure, since `ADD_FAILURE` does not stop a helper that
        // returns a value.
        ADD_FAILURE() << "not recorded as shown";
        return 0;
    }

    // Declared first so it is constructed before and destroyed after the directory, path and keys
    // the services use.
    test::PrivateNotificationBus bus;
    QTemporaryDir dir;
    QString ledgerPath = dir.filePath("state/pending-reminders.sealed");
    std::shared_ptr<test::InMemoryKeyProvider> keys = std::make_shared<test::InMemoryKeyProvider>();
    QList<QUuid> requested;
};

TEST_F(ReminderServiceTest, ServerReceivesTheReminderRequestAfterTheFloor)
{
    auto service = startService();
    const Thread thread = threadDue(inSeconds(-30), "Budget review", "  Reply to Ana \n");
    ASSERT_TRUE(test::await(service->schedule(thread)).ok());
    EXPECT_EQ(service->pendingIdentifiers(), QStringList{thread.reminder->notificationIdentifier});

    // Already past: still not before one second.
    test::spinFor(300ms);
    // The reminder is 30 seconds overdue, yet nothing may be sent within the first 300 ms.
    EXPECT_TRUE(bus.notifyCalls().isEmpty());
    ASSERT_TRUE(waitForNotifies(1));

    const QList<test::NotifyCall> calls = bus.notifyCalls();
    ASSERT_EQ(calls.size(), 1);
    const test::NotifyCall& n = calls[0];
    EXPECT_EQ(n.appName, "Pocketwisp");
    EXPECT_EQ(n.replacesId, 0u);
    EXPECT_EQ(n.appIcon, POCKETWISP_APP_ID);
    EXPECT_EQ(n.summary, "A thread is ready");
    EXPECT_EQ(n.body, "Reply to Ana");
    // Actions come as key and label pairs; "default" is the key the server reports when the
    // notification itself is clicked.
    EXPECT_EQ(n.actions, (QStringList{"default", "Open"}));
    EXPECT_EQ(n.hints.value("suppress-sound"), QVariant(true));
    EXPECT_EQ(n.hints.value("desktop-entry"), QVariant(QStringLiteral(POCKETWISP_APP_ID)));
    // Exactly two hints, so any extra hint fails the test.
    EXPECT_EQ(n.hints.size(), 2);
    // -1 asks the server to apply its own default expiry, as the freedesktop notification spec
    // defines.
    EXPECT_EQ(n.expireTimeout, -1);

    ASSERT_TRUE(test::waitUntil([&] { return service->pendingIdentifiers().isEmpty(); }));
    ASSERT_EQ(service->shownReminders().size(), 1);
    EXPECT_EQ(service->shownReminders()[0].threadID, uuidText(thread.id));
}

TEST_F(ReminderServiceTest, ShownWhenDueNotBefore)
{
    auto service = startService();
    // Due 2.5 seconds out: nothing at 1.5 seconds, then it must still arrive.
    ASSERT_TRUE(test::await(service->schedule(threadDue(inSeconds(2.5)))).ok());
    test::spinFor(1500ms);
    EXPECT_TRUE(bus.notifyCalls().isEmpty());
    EXPECT_TRUE(waitForNotifies(1));
}

TEST_F(ReminderServiceTest, BodyMarkupIsEscapedForServersThatReadIt)
{
    // The fixture's bus does not advertise "body-markup". This second bus does, so only here must
    // the body's markup characters be escaped.
    test::PrivateNotificationBus markupBus(QStringLiteral("body body-markup actions"));
    ASSERT_TRUE(markupBus.failure().isEmpty()) << markupBus.failure().toStdString();
    auto service = startServiceOn(markupBus);
    ASSERT_TRUE(test::await(service->schedule(threadDue(inSeconds(0), "if a < b && <b>c</b>"))).ok());
    ASSERT_TRUE(test::waitUntil([&] { return !markupBus.notifyCalls().isEmpty(); }));
    EXPECT_EQ(markupBus.notifyCalls()[0].body, "if a &lt; b &amp;&amp; &lt;b&gt;c&lt;/b&gt;");
}

TEST_F(ReminderServiceTest, ThreadWithoutReminderRegistersNothing)
{
    auto service = startService();
    Thread thread = threadDue(inSeconds(0));
    thread.reminder.reset();
    EXPECT_TRUE(test::await(service->schedule(thread)).ok());
    EXPECT_TRUE(service->pendingIdentifiers().isEmpty());
    // With no reminder there is nothing to keep, so not even an empty ledger file is created.
    EXPECT_FALSE(QFile::exists(ledgerPath));
}

// With `runsFromApplicationBundle` false, scheduling fails with its own error kind and message and
// registers nothing.
TEST_F(ReminderServiceTest, BareExecutableCannotSchedule)
{
    auto service = startService(false);
    const VoidResult result = test::await(service->schedule(threadDue(inSeconds(60))));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().is(ErrorDomain::Reminder, ReminderError::RequiresApplicationBundle));
    EXPECT_FALSE(result.error().message.isEmpty());
    EXPECT_TRUE(service->pendingIdentifiers().isEmpty());
}

TEST_F(ReminderServiceTest, CancelledReminderIsNeverShown)
{
    auto service = startService();
    const Thread thread = threadDue(inSeconds(1.2));
    ASSERT_TRUE(test::await(service->schedule(thread)).ok());
    ASSERT_TRUE(QFile::exists(ledgerPath));
    test::await(service->cancel(thread.reminder->notificationIdentifier));
    EXPECT_TRUE(service->pendingIdentifiers().isEmpty());
    // Removing the last entry deletes the ledger file instead of saving an empty one.
    EXPECT_FALSE(QFile::exists(ledgerPath)) << "nothing left to keep";

    // Waits well past the 1.2-second due time to show that no timer survives the cancel.
    test::spinFor(2500ms);
    EXPECT_TRUE(bus.notifyCalls().isEmpty());

    // Cancelling what is not there does nothing.
    test::await(service->cancel(QStringLiteral("thread-unknown")));
}

TEST_F(ReminderServiceTest, CancellingAShownReminderClosesIt)
{
    auto service = startService();
    const Thread thread = threadDue(inSeconds(-1));
    const quint32 id = showNow(*service, thread);
    test::await(service->cancel(thread.reminder->notificationIdentifier));
    // The close request must name exactly the server-assigned number recorded when it was shown.
    EXPECT_EQ(bus.closeCalls(), QList<quint32>{id});
    EXPECT_TRUE(service->shownReminders().isEmpty());
}

TEST_F(ReminderServiceTest, RemoveAllRemovesPendingAndShown)
{
    auto service = startService();
    const quint32 shownId = showNow(*service, threadDue(inSeconds(-5)));
    ASSERT_TRUE(test::await(service->schedule(threadDue(inSeconds(3600)))).ok());
    ASSERT_TRUE(test::await(service->schedule(threadDue(inSeconds(7200)))).ok());
    ASSERT_EQ(service->pendingIdentifiers().size(), 2);

    test::await(service->removeAll());
    EXPECT_TRUE(service->pendingIdentifiers().isEmpty());
    EXPECT_TRUE(service->shownReminders().isEmpty());
    // Only the shown reminder produces a close call; the two pending ones were never sent to the
    // server.
    EXPECT_EQ(bus.closeCalls(), QList<quint32>{shownId});
    EXPECT_FALSE(QFile::exists(ledgerPath));

    // Dropping the service and starting another shows that removeAll also cleared what a restart
    // would load.
    service.reset();
    auto restarted = startService();
    EXPECT_TRUE(restarted->pendingIdentifiers().isEmpty());
    EXPECT_TRUE(restarted->shownReminders().isEmpty());
}

TEST_F(ReminderServiceTest, PendingRemindersSurviveARestart)
{
    auto service = startService();
    const Thread later = threadDue(inSeconds(3600));
    const Thread soon = threadDue(inSeconds(1.5), "Finish the slides");
    ASSERT_TRUE(test::await(service->schedule(later)).ok());
    ASSERT_TRUE(test::await(service->schedule(soon)).ok());
    // The service is dropped before the 1.5-second reminder fires; the next two seconds pass with
    // no service running.
    service.reset();

    // Its time passes while the program is not running.
    test::spinFor(2000ms);
    EXPECT_TRUE(bus.notifyCalls().isEmpty());

    auto restarted = startService();
    // Both entries come back from the file. The overdue one is shown soon after start, and only
    // the hour-away one remains pending.
    EXPECT_EQ(restarted->pendingIdentifiers().size(), 2);
    ASSERT_TRUE(waitForNotifies(1));
    EXPECT_EQ(bus.notifyCalls()[0].body, "Finish the slides");
    ASSERT_TRUE(test::waitUntil([&] { return restarted->pendingIdentifiers().size() == 1; }));
    EXPECT_EQ(restarted->pendingIdentifiers(), QStringList{later.reminder->notificationIdentifier});
}

TEST_F(ReminderServiceTest, AnsweringAReminderOpensItsThread)
{
    auto service = startService();
    const Thread thread = threadDue(inSeconds(-1));
    const quint32 id = showNow(*service, thread);

    // Both signals must be ignored: the number does not belong to one of our reminders, and
    // "snooze" was never offered.
    bus.emitActionInvoked(id + 100, "default");  // another program's notification
    bus.emitActionInvoked(id, "snooze");         // an action we never offered
    bus.emitActionInvoked(id, "default");
    ASSERT_TRUE(test::waitUntil([&] { return !requested.isEmpty(); }));
    // Waiting on after the first request catches any extra `threadRequested` the ignored signals
    // might have caused.
    test::spinFor(200ms);
    EXPECT_EQ(requested, QList<QUuid>{thread.id});

    // Once the server has closed it, its identifier means nothing to us.
    bus.emitNotificationClosed(id);
    // NotificationClosed drops the entry from the shown list, so the old number is then ignored.
    ASSERT_TRUE(test::waitUntil([&] { return service->shownReminders().isEmpty(); }));
    const quint32 other = showNow(*service, threadDue(inSeconds(-1)));
    requested.clear();
    // `requested.size()` being 1 afterwards means the closed number opened nothing and only the
    // new reminder's number did.
    bus.emitActionInvoked(id, "default");
    bus.emitActionInvoked(other, "default");
    ASSERT_TRUE(test::waitUntil([&] { return !requested.isEmpty(); }));
    test::spinFor(200ms);
    EXPECT_EQ(requested.size(), 1);
}

TEST_F(ReminderServiceTest, EntriesWithoutAThreadOpenNothing)
{
    const QUuid good = QUuid::createUuid();
    const Instant past = inSeconds(-60);
    ReminderLedger ledger;
    // Written directly to disk and already overdue, so the service shows all four at start. The
    // thread IDs are not a UUID, empty, a null UUID in braces, and one real UUID.
    ledger.pending = {PendingReminder{"thread-1", "not-a-uuid", "one", past},
                      PendingReminder{"thread-2", "", "two", past},
                      PendingReminder{"thread-3", "{" + uuidText(QUuid()) + "}", "three", past},
                      PendingReminder{"thread-4", uuidText(good), "four", past}};
    ASSERT_TRUE(SealedReminderLedgerFile::write(ledgerPath, EncryptionService(keys), ledger).ok());

    auto service = startService();
    ASSERT_TRUE(waitForNotifies(4));
    ASSERT_TRUE(test::waitUntil([&] { return service->shownReminders().size() == 4; }));
    QList<ShownReminder> shown = service->shownReminders();
    // Sorting by identifier gives a fixed order for the signals, though only the real UUID should
    // produce a request.
    std::sort(shown.begin(), shown.end(), [](auto& a, auto& b) { return a.identifier < b.identifier; });
    for (const ShownReminder& s : shown)
        bus.emitActionInvoked(s.notificationID, "default");
    ASSERT_TRUE(test::waitUntil([&] { return !requested.isEmpty(); }));
    test::spinFor(200ms);
    EXPECT_EQ(requested, QList<QUuid>{good});
}

TEST_F(ReminderServiceTest, ShownRemindersAnswerAfterARestartButNotFromANewServer)
{
    auto service = startService();
    const Thread thread = threadDue(inSeconds(-1));
    const quint32 id = showNow(*service, thread);
    service.reset();

    // Shown entries reloaded from the ledger still answer clicks on the number the earlier service
    // recorded.
    auto restarted = startService();
    bus.emitActionInvoked(id, "default");
    ASSERT_TRUE(test::waitUntil([&] { return !requested.isEmpty(); }));
    EXPECT_EQ(requested, QList<QUuid>{thread.id});

    // A new notification server numbers its notifications afresh: the old numbers now name
    // other programs' notifications, whether it restarts while we run or while we do not.
    ASSERT_TRUE(bus.restartServer());
    // On a server restart the running service drops every shown entry.
    ASSERT_TRUE(test::waitUntil([&] { return restarted->shownReminders().isEmpty(); }));
    // Scheduling leaves a pending entry in the file, so the third service starts from a saved
    // ledger that has no shown entries, not from a missing file.
    ASSERT_TRUE(test::await(restarted->schedule(threadDue(inSeconds(3600)))).ok());
    restarted.reset();
    auto third = startService();
    EXPECT_TRUE(third->shownReminders().isEmpty());
    requested.clear();
    // The old number now belongs to the new server and must open nothing.
    bus.emitActionInvoked(id, "default");
    test::spinFor(500ms);
    EXPECT_TRUE(requested.isEmpty());
    EXPECT_EQ(third->pendingIdentifiers().size(), 1);
}

TEST_F(ReminderServiceTest, LockedKeyKeepsTheSavedReminders)
{
    auto service = startService();
    const Thread saved = threadDue(inSeconds(3600));
    ASSERT_TRUE(test::await(service->schedule(saved)).ok());
    service.reset();

    // The key provider fails with this code from here until it is cleared below.
    keys->failWith(-25308);
    auto locked = startService();
    // The locked service loads nothing, and its refused schedule must not overwrite the saved
    // file.
    EXPECT_TRUE(locked->pendingIdentifiers().isEmpty());
    const VoidResult refused = test::await(locked->schedule(threadDue(inSeconds(1800))));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().domain, ErrorDomain::KeyProvider);
    EXPECT_TRUE(locked->pendingIdentifiers().isEmpty());

    keys->failWith(std::nullopt);
    const Thread fresh = threadDue(inSeconds(1800));
    // Once the key works, scheduling works on the saved ledger: the hour-away reminder and the new
    // one are both pending.
    ASSERT_TRUE(test::await(locked->schedule(fresh)).ok());
    QStringList pending = locked->pendingIdentifiers();
    // Both lists are sorted because the service's order of pending identifiers is not asserted.
    pending.sort();
    QStringList expected{saved.reminder->notificationIdentifier, fresh.reminder->notificationIdentifier};
    expected.sort();
    EXPECT_EQ(pending, expected);
}

TEST_F(ReminderServiceTest, UnreadableLedgerIsReplaced)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ledgerPath).absolutePath()));
    QFile damaged(ledgerPath);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Sixty-four bytes of filler cannot decrypt as a ledger, so the service starts with nothing.
    damaged.write(QByteArray(64, 'x'));
    damaged.close();

    auto service = startService();
    const Thread thread = threadDue(inSeconds(3600));
    // Scheduling must overwrite the unreadable file with a valid ledger holding only the new
    // reminder.
    ASSERT_TRUE(test::await(service->schedule(thread)).ok());
    const Result<ReminderLedger> ledger = SealedReminderLedgerFile::read(ledgerPath, EncryptionService(keys));
    ASSERT_TRUE(ledger.ok());
    ASSERT_EQ(ledger->pending.size(), 1);
    EXPECT_EQ(ledger->pending[0].identifier, thread.reminder->notificationIdentifier);
}

TEST(ReminderServiceWithoutServer, FailsCleanlyAndAtOnce)
{
    // `std::nullopt` gives a running bus with no notification server on it.
    test::PrivateNotificationBus emptyBus(std::nullopt);
    ASSERT_TRUE(emptyBus.failure().isEmpty()) << emptyBus.failure().toStdString();
    QTemporaryDir dir;
    const QString ledgerPath = dir.filePath("pending-reminders.sealed");
    ReminderService service(std::make_shared<FreedesktopNotifications>(emptyBus.connection()),
                            std::make_shared<SealedReminderLedgerFile>(
                                ledgerPath, EncryptionService(std::make_shared<test::InMemoryKeyProvider>())),
                            true);
    test::await(service.start());

    const Result<bool> authorization = test::await(service.requestAuthorization());
    ASSERT_FALSE(authorization.ok());
    EXPECT_TRUE(authorization.error().is(ErrorDomain::Reminder, ReminderError::NoNotificationServer));
    // The exact user-facing text is pinned here.
    EXPECT_EQ(authorization.error().message,
              "No notification service is running on this desktop, so reminders cannot be shown.");

    const VoidResult scheduled = test::await(service.schedule(threadDue(inSeconds(60))));
    ASSERT_FALSE(scheduled.ok());
    EXPECT_TRUE(scheduled.error().is(ErrorDomain::Reminder, ReminderError::NoNotificationServer));
    EXPECT_TRUE(service.pendingIdentifiers().isEmpty());
    // A refused schedule leaves no ledger file behind.
    EXPECT_FALSE(QFile::exists(ledgerPath));

    // With no server, cancel and removeAll only have to return; `test::await` hangs or fails if
    // they never complete.
    test::await(service.cancel(QStringLiteral("thread-x")));
    test::await(service.removeAll());
}

TEST(ReminderServiceWithoutServer, ADueReminderWaitsForAServer)
{
    test::PrivateNotificationBus lateBus(std::nullopt);
    ASSERT_TRUE(lateBus.failure().isEmpty()) << lateBus.failure().toStdString();
    QTemporaryDir dir;
    const QString ledgerPath = dir.filePath("ledger");
    const EncryptionService encryption(std::make_shared<test::InMemoryKeyProvider>());
    ReminderLedger ledger;
    ledger.pending = {PendingReminder{"thread-1", uuidText(QUuid::createUuid()), "Still here", inSeconds(-60)}};
    ASSERT_TRUE(SealedReminderLedgerFile::write(ledgerPath, encryption, ledger).ok());

    ReminderService service(std::make_shared<FreedesktopNotifications>(lateBus.connection()),
                            std::make_shared<SealedReminderLedgerFile>(ledgerPath, encryption), true);
    // A short retry delay lets 1.5 seconds cover several failed attempts while the reminder stays
    // pending.
    service.setRetryDelay(300ms);
    test::await(service.start());
    test::spinFor(1500ms);  // due, but nobody to show it
    EXPECT_EQ(service.pendingIdentifiers(), QStringList{"thread-1"});

    // With no server running yet, this starts the first one; the service's next retry must then
    // deliver the reminder.
    ASSERT_TRUE(lateBus.restartServer());
    ASSERT_TRUE(test::waitUntil([&] { return !lateBus.notifyCalls().isEmpty(); }));
    EXPECT_EQ(lateBus.notifyCalls()[0].body, "Still here");
    EXPECT_TRUE(test::waitUntil([&] { return service.pendingIdentifiers().isEmpty(); }));
}

TEST(ReminderServiceWithoutServer, AServerThatNeverAnswersIsAnErrorNotAHang)
{
    test::PrivateNotificationBus hungBus(std::nullopt);
    ASSERT_TRUE(hungBus.failure().isEmpty()) << hungBus.failure().toStdString();
    // A process holds the server's bus name but never replies, so calls to it reach a name that
    // does not answer.
    ASSERT_TRUE(hungBus.startSilentServer());
    QTemporaryDir dir;
    ReminderService service(std::make_shared<FreedesktopNotifications>(hungBus.connection()),
                            std::make_shared<SealedReminderLedgerFile>(
                                dir.filePath("ledger"), EncryptionService(std::make_shared<test::InMemoryKeyProvider>())),
                            true);
    test::await(service.start());
    // Returning at all shows the authorization call gives up instead of waiting forever, and its
    // error kind matches the no-server case.
    const Result<bool> authorization = test::await(service.requestAuthorization());
    ASSERT_FALSE(authorization.ok());
    EXPECT_TRUE(authorization.error().is(ErrorDomain::Reminder, ReminderError::NoNotificationServer));
}

TEST(ReminderServiceWithoutBus, FailsCleanly)
{
    QTemporaryDir dir;
    // The address points at a socket path that does not exist, so this named connection is never
    // connected.
    ReminderService service(std::make_shared<FreedesktopNotifications>(
                                QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "nowhere")),
                            std::make_shared<SealedReminderLedgerFile>(
                                dir.filePath("ledger"), EncryptionService(std::make_shared<test::InMemoryKeyProvider>())),
                            true);
    test::await(service.start());
    const Result<bool> authorization = test::await(service.requestAuthorization());
    ASSERT_FALSE(authorization.ok());
    EXPECT_TRUE(authorization.error().is(ErrorDomain::Reminder, ReminderError::NoNotificationServer));
    // Removes the named connection from Qt's registry so the name "nowhere" does not persist past
    // this test.
    QDBusConnection::disconnectFromBus("nowhere");
}

// The mock server's default capabilities are enough for authorization to succeed with true.
TEST_F(ReminderServiceTest, AuthorizationWhenAServerAnswers)
{
    auto service = startService();
    const Result<bool> authorization = test::await(service->requestAuthorization());
    ASSERT_TRUE(authorization.ok());
    EXPECT_TRUE(*authorization);
}

} // namespace
} // namespace pw
