/*
 * Drives OfflineSpeechService through fake permissions, a fake audio engine and a fake recogniser
 * factory that all append to one shared DictationLog, so each test can check both what the service
 * published and the exact order of platform calls. The fixture hands the fakes' ownership to the
 * service, keeps raw pointers to reach them, and records every change signal into transcripts,
 * published and errorChanges. Tests start a session and await it, then fetch the newest
 * FakeRecognition and feed it results through deliver(). Parameterised suites cover the ways a
 * session ends and the ways a start fails.
 */
#include "DictationFakes.h"
#include "services/dictation/OfflineSpeechService.h"
#include "support/Await.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace pw {
namespace {

using test::DictationLog;
using test::FakeRecognition;

// Default locale for start(); the fake factory logs it as en_US and, going by the expected calls,
// has an on-device recogniser for it.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Owns the service under test and watches it; each signal handler reads the service's value at the
// moment of emission, so the recorded lists show the order in which state became visible.
class OfflineSpeechServiceTest : public testing::Test {
protected:
    OfflineSpeechServiceTest()
    {
        // Permissions go in as a shared_ptr and the engine and factory as unique_ptrs; all three
        // share one log, so their calls interleave in a single list.
        auto ownedPermissions = std::make_shared<test::FakePermissions>(log);
        auto ownedEngine = std::make_unique<test::FakeAudioEngine>(log);
        auto ownedFactory = std::make_unique<test::FakeRecognizerFactory>(log);
        // The raw pointers are taken before the moves empty the owning pointers; from here on,
        // tests reach the fakes only through them.
        permissions = ownedPermissions.get();
        engine = ownedEngine.get();
        factory = ownedFactory.get();
        service = std::make_unique<OfflineSpeechService>(std::move(ownedPermissions), std::move(ownedEngine),
                                                         std::move(ownedFactory));
        // Every handler reads the value back from the service when it fires; arg(bool) renders the
        // flags as 1 or 0, giving entries like isStarting=1.
        QObject::connect(service.get(), &Dictating::transcriptChanged, [this] { transcripts << service->transcript(); });
        QObject::connect(service.get(), &Dictating::errorMessageChanged, [this] { ++errorChanges; });
        QObject::connect(service.get(), &Dictating::isStartingChanged,
                         [this] { published << QStringLiteral("isStarting=%1").arg(service->isStarting()); });
        QObject::connect(service.get(), &Dictating::isListeningChanged,
                         [this] { published << QStringLiteral("isListening=%1").arg(service->isListening()); });
    }

    // await blocks until the returned start operation has finished, so the assertions that follow
    // see the state start settled on.
    void start(const QLocale& locale = english) { test::await(service->start(locale)); }

    // The session in progress uses the newest recognition of the newest recogniser made, and that
    // is the one returned.
    FakeRecognition& latestRecognition()
    {
        EXPECT_FALSE(factory->made.empty() || factory->made.back()->recognitions.empty());
        return *factory->made.back()->recognitions.back();
    }

    // Plays the recogniser: the handler runs on a thread of its own, as the platform's would,
    // and the main thread then turns once so queued work can arrive.
    static void deliver(FakeRecognition& recognition, std::optional<QString> text, bool isFinal,
                        std::optional<QString> failure = std::nullopt)
    {
        // No text means the handler gets no result at all, which is how the failure-only endings
        // are played; an empty QString still yields a result whose text is empty.
        std::optional<RecognitionResult> result;
        if (text)
            result = RecognitionResult{*text, isFinal};
        // The thread captures locals by reference and is joined at once, so the handler has
        // returned before the event loop is pumped.
        std::thread recogniserThread([&] { recognition.handler(result, failure); });
        recogniserThread.join();
        // Posted events are sent first and processEvents then handles anything else pending, so
        // work the handler queued for the main thread has run before the test looks at the
        // service.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The full idle state, checked after every way a session ends: no flags, no session ID, no tap
    // on either side and the engine stopped.
    void expectIdle() const
    {
        EXPECT_FALSE(service->isListening());
        EXPECT_FALSE(service->isStarting());
        EXPECT_FALSE(service->activeSessionID().has_value());
        EXPECT_FALSE(service->hasInstalledTap());
        EXPECT_FALSE(engine->running);
        EXPECT_FALSE(engine->tap);
    }

    // Initialised before the constructor body runs, so every fake gets a copy of this pointer.
    std::shared_ptr<DictationLog> log = std::make_shared<DictationLog>();
    test::FakePermissions* permissions = nullptr;
    test::FakeAudioEngine* engine = nullptr;
    test::FakeRecognizerFactory* factory = nullptr;
    std::unique_ptr<OfflineSpeechService> service;
    QStringList transcripts;
    QStringList published;
    // Counts errorMessageChanged emissions; only whether the message changed matters to the tests
    // that read it.
    int errorChanges = 0;
};

// Speech permission must be asked before the microphone, and the recognition task must come last,
// after the engine has been prepared and started.
TEST_F(OfflineSpeechServiceTest, StartAsksSpeechThenMicrophoneThenSetsUpTheSessionInOrder)
{
    start();

    EXPECT_EQ(log->calls, (QStringList{"speechPermission", "microphonePermission", "makeRecognizer en_US",
                                       "inputFormat 0", "installTap 0 1024 16000/1", "prepare", "start",
                                       "recognitionTask"}));
    // isListening turns on before isStarting turns off, so an observer never sees both flags false
    // in the middle of a start.
    EXPECT_EQ(published, (QStringList{"isStarting=1", "isListening=1", "isStarting=0"}));
    EXPECT_TRUE(service->isListening());
    EXPECT_FALSE(service->isStarting());
    EXPECT_TRUE(service->activeSessionID().has_value());
    EXPECT_TRUE(service->hasInstalledTap());
    EXPECT_FALSE(service->errorMessage().has_value());
    const FakeRecognition& recognition = latestRecognition();
    // The request must keep recognition on the device and ask for partial results, which the
    // partial-result test relies on.
    EXPECT_TRUE(recognition.request->requiresOnDeviceRecognition);
    EXPECT_TRUE(recognition.request->shouldReportPartialResults);
}

// A start during a pending start and another while listening are both ignored: across three calls,
// permission is asked once and one recognition task is made.
TEST_F(OfflineSpeechServiceTest, ASecondStartWhileTheFirstRunsChangesNothing)
{
    auto first = service->start(english);  // waits for the speech permission's answer
    ASSERT_TRUE(service->isStarting());
    const QStringList publishedBefore = published;
    test::await(service->start(english));
    // The second start must have published nothing at all, not even a repeated isStarting.
    EXPECT_EQ(published, publishedBefore);
    test::await(std::move(first));

    test::await(service->start(english));  // now listening: again nothing happens

    EXPECT_EQ(log->calls.count(QStringLiteral("speechPermission")), 1);
    EXPECT_EQ(log->calls.count(QStringLiteral("recognitionTask")), 1);
    EXPECT_TRUE(service->isListening());
}

// Each partial result replaces the transcript instead of appending to it; the final one keeps its
// text, returns everything to idle, cancels the recognition and ends the request's audio.
TEST_F(OfflineSpeechServiceTest, PartialResultsReplaceTheTranscriptAndTheFinalOneEndsTheSession)
{
    start();
    FakeRecognition& recognition = latestRecognition();

    deliver(recognition, QStringLiteral("check"), false);
    EXPECT_TRUE(service->isListening());
    deliver(recognition, QStringLiteral("check row"), false);
    deliver(recognition, QStringLiteral("check row 40"), true);

    EXPECT_EQ(transcripts, (QStringList{"check", "check row", "check row 40"}));
    EXPECT_EQ(service->transcript(), QStringLiteral("check row 40"));
    expectIdle();
    EXPECT_FALSE(service->errorMessage().has_value());
    EXPECT_TRUE(recognition.cancelled);
    // A zero timeout turns takeAudio into a poll, so ended must already be set.
    EXPECT_TRUE(recognition.request->takeAudio(std::chrono::milliseconds(0)).ended);
}

// After stop(), later partials, a final result and even a cancellation failure from the same
// recognition change neither the transcript nor the error message.
TEST_F(OfflineSpeechServiceTest, ResultsOfAStoppedSessionAreDropped)
{
    start();
    FakeRecognition& stopped = latestRecognition();
    deliver(stopped, QStringLiteral("check"), false);
    service->stop();

    deliver(stopped, QStringLiteral("late words"), false);
    deliver(stopped, QStringLiteral("late final words"), true);
    deliver(stopped, std::nullopt, false, QStringLiteral("Recognition was cancelled."));
    EXPECT_EQ(service->transcript(), QStringLiteral("check"));
    EXPECT_FALSE(service->errorMessage().has_value());

    // Nor do they reach a later session that overlaps them.
    start();
    FakeRecognition& current = latestRecognition();
    // The new session has a fresh recognition, so the old one can still be played against the new
    // session.
    ASSERT_NE(&stopped, &current);
    deliver(stopped, QStringLiteral("from the old session"), true);
    EXPECT_TRUE(service->isListening());
    // Empty, because the new start cleared the old check, and the old final result neither set
    // text here nor ended this session.
    EXPECT_EQ(service->transcript(), QString());
    deliver(current, QStringLiteral("from the new session"), false);
    EXPECT_EQ(service->transcript(), QStringLiteral("from the new session"));
}

// One way the second delivery can end a session, with what the service must show afterwards; text,
// isFinal and failure map straight onto deliver's arguments.
struct EndingCase {
    const char* name;
    std::optional<QString> text;
    bool isFinal;
    std::optional<QString> failure;
    // nullopt means no error message is expected.
    std::optional<QString> expectedError;
    QString expectedTranscript;
};

// Cases print as their names (ctest lists every case by its parameter).
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class SessionEndingTest : public OfflineSpeechServiceTest, public testing::WithParamInterface<EndingCase> {};

// Each case first gets the partial check, so the expected transcript shows whether the ending's
// text replaced it.
TEST_P(SessionEndingTest, EndsIdleAndReportsAFailureOnlyWithoutText)
{
    const EndingCase& c = GetParam();
    start();
    FakeRecognition& recognition = latestRecognition();
    deliver(recognition, QStringLiteral("check"), false);

    deliver(recognition, c.text, c.isFinal, c.failure);

    expectIdle();
    EXPECT_EQ(service->transcript(), c.expectedTranscript);
    EXPECT_EQ(service->errorMessage(), c.expectedError);
}

// A failure that comes with non-empty text ends the session quietly and keeps that text; a failure
// alone keeps the earlier check and shows the error; an empty text counts as no text, so the error
// shows and the transcript becomes empty.
INSTANTIATE_TEST_SUITE_P(
    Endings, SessionEndingTest,
    testing::Values(
        EndingCase{"FinalText", QStringLiteral("check row"), true, std::nullopt, std::nullopt, "check row"},
        EndingCase{"FailureWithText", QStringLiteral("check row"), false, QStringLiteral("The recogniser failed."),
                   std::nullopt, "check row"},
        EndingCase{"FailureAlone", std::nullopt, false, QStringLiteral("The recogniser failed."),
                   QStringLiteral("The recogniser failed."), "check"},
        EndingCase{"FailureWithEmptyText", QString(), false, QStringLiteral("The recogniser failed."),
                   QStringLiteral("The recogniser failed."), ""}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// References to the fixture's fakes, so an arrange function can change them before start; passing
// it by value copies only the references.
struct Fakes {
    test::FakePermissions& permissions;
    test::FakeAudioEngine& engine;
    test::FakeRecognizerFactory& factory;
};

struct StartFailureCase {
    const char* name;
    // Runs before start() to put the fakes into the state that makes start fail.
    std::function<void(Fakes)> arrange;
    QLocale locale;
    QString expectedMessage;
    // The log up to the point where start gave up, which proves nothing later was attempted.
    QStringList expectedCalls;
};

void PrintTo(const StartFailureCase& c, std::ostream* os) { *os << c.name; }

class StartFailureTest : public OfflineSpeechServiceTest, public testing::WithParamInterface<StartFailureCase> {};

// Each start failure publishes only isStarting on and then off, never isListening, makes no
// recognition on any recogniser and leaves the fixture idle.
TEST_P(StartFailureTest, FailsWithItsMessageAndLeavesNothingBehind)
{
    const StartFailureCase& c = GetParam();
    c.arrange(Fakes{*permissions, *engine, *factory});

    start(c.locale);

    EXPECT_EQ(service->errorMessage(), c.expectedMessage);
    EXPECT_EQ(log->calls, c.expectedCalls);
    EXPECT_EQ(published, (QStringList{"isStarting=1", "isStarting=0"}));
    expectIdle();
    for (const auto& recognizer : factory->made)
        EXPECT_TRUE(recognizer->recognitions.empty());
}

// Calls common to the failures that happen after a recogniser was made for en_US.
const QStringList throughRecognizer{"speechPermission", "microphonePermission", "makeRecognizer en_US"};

// notDetermined is refused like denied; French has no recogniser in the fake factory and German
// has only a server one, and both give the same message; a zero sample rate or zero channels stops
// before any tap; an engine start error is passed through word for word, and the tap already
// installed is removed again.
INSTANTIATE_TEST_SUITE_P(
    Failures, StartFailureTest,
    testing::Values(
        StartFailureCase{"SpeechDenied",
                         [](Fakes f) { f.permissions.speech = SpeechAuthorizationStatus::denied; }, english,
                         "Speech recognition permission was not granted.", {"speechPermission"}},
        StartFailureCase{"SpeechNotDetermined",
                         [](Fakes f) { f.permissions.speech = SpeechAuthorizationStatus::notDetermined; },
                         english, "Speech recognition permission was not granted.", {"speechPermission"}},
        StartFailureCase{"MicrophoneRefused", [](Fakes f) { f.permissions.microphone = false; }, english,
                         "Microphone permission was not granted.", {"speechPermission", "microphonePermission"}},
        StartFailureCase{"NoRecognizerForTheLanguage", [](Fakes) {}, QLocale(QLocale::French, QLocale::France),
                         "On-device dictation is unavailable for this language.",
                         {"speechPermission", "microphonePermission", "makeRecognizer fr_FR"}},
        StartFailureCase{"RecognizerNotOnDevice",
                         [](Fakes f) { f.factory.serverOnly << QStringLiteral("de_DE"); },
                         QLocale(QLocale::German, QLocale::Germany),
                         "On-device dictation is unavailable for this language.",
                         {"speechPermission", "microphonePermission", "makeRecognizer de_DE"}},
        StartFailureCase{"SampleRateZero", [](Fakes f) { f.engine.format = AudioFormat{0, 1}; }, english,
                         "The selected microphone is unavailable. Choose another input device in your sound "
                         "settings and try again.",
                         throughRecognizer + QStringList{"inputFormat 0"}},
        StartFailureCase{"NoChannels", [](Fakes f) { f.engine.format = AudioFormat{48000, 0}; }, english,
                         "The selected microphone is unavailable. Choose another input device in your sound "
                         "settings and try again.",
                         throughRecognizer + QStringList{"inputFormat 0"}},
        StartFailureCase{"EngineCannotStart",
                         [](Fakes f) { f.engine.startError = QStringLiteral("The device is busy."); }, english,
                         "The device is busy.",
                         throughRecognizer + QStringList{"inputFormat 0", "installTap 0 1024 16000/1", "prepare",
                                                         "start", "removeTap 0"}}),
    [](const testing::TestParamInfo<StartFailureCase>& info) { return std::string(info.param.name); });

// A failed start leaves its message behind, and the next start clears it before any permission is
// answered.
TEST_F(OfflineSpeechServiceTest, TheNextStartAfterAFailureClearsTheMessage)
{
    permissions->microphone = false;
    start();
    ASSERT_TRUE(service->errorMessage().has_value());

    permissions->microphone = true;
    auto starting = service->start(english);
    EXPECT_FALSE(service->errorMessage().has_value());  // cleared at once, before any answer
    test::await(std::move(starting));
    EXPECT_TRUE(service->isListening());
}

// stop() with nothing running, whether on a fresh service or after a session has ended, must emit
// no signal and make no engine call.
TEST_F(OfflineSpeechServiceTest, StopWithNothingRunningChangesNoPublishedValue)
{
    service->stop();
    EXPECT_TRUE(published.isEmpty());

    // Also after a session that left a transcript and a message behind.
    start();
    deliver(latestRecognition(), QStringLiteral("check"), false);
    // A failure without text ends the session with an error, as in the FailureAlone case.
    deliver(latestRecognition(), std::nullopt, false, QStringLiteral("The recogniser failed."));
    const QStringList transcriptsBefore = transcripts;
    const int errorChangesBefore = errorChanges;
    const QStringList publishedBefore = published;
    const QStringList callsBefore = log->calls;

    service->stop();

    EXPECT_EQ(transcripts, transcriptsBefore);
    EXPECT_EQ(errorChanges, errorChangesBefore);
    EXPECT_EQ(published, publishedBefore);
    EXPECT_EQ(log->calls, callsBefore);  // no engine stop or tap removal for what is not there
    EXPECT_EQ(service->transcript(), QStringLiteral("check"));
    EXPECT_EQ(service->errorMessage(), QStringLiteral("The recogniser failed."));
}

// Audio arrives on its own thread, as a platform tap's would, and must reach the request
// unchanged; after stop, engine->tap is empty, so the removed tap is reached through lastTap.
TEST_F(OfflineSpeechServiceTest, TheTapFeedsTheRequestUntilStopAndLateBuffersGoNowhere)
{
    start();
    FakeRecognition& recognition = latestRecognition();
    // 1024 samples of value 7 in the 16000 Hz mono format the tap was installed with.
    const AudioBuffer buffer{{16000, 1}, std::vector<std::int16_t>(1024, 7)};

    std::thread audioThread([&] { engine->tap(buffer); });
    audioThread.join();
    const auto heard = recognition.request->takeAudio(std::chrono::milliseconds(0));
    ASSERT_EQ(heard.buffers.size(), 1u);
    EXPECT_EQ(heard.buffers.front().samples, buffer.samples);

    service->stop();
    engine->lastTap(buffer);  // a buffer the audio thread had in hand when the tap went
    const auto late = recognition.request->takeAudio(std::chrono::milliseconds(0));
    EXPECT_TRUE(late.buffers.empty());
    EXPECT_TRUE(late.ended);
}

// Only the most recent locale's answer is kept: asking again for that locale makes nothing new,
// while asking for another locale replaces the entry.
TEST_F(OfflineSpeechServiceTest, RecognizerIsCachedForTheLastLocaleAskedAbout)
{
    const QLocale french(QLocale::French, QLocale::France);
    const auto first = service->recognizer(english);
    ASSERT_TRUE(first);
    EXPECT_EQ(service->recognizer(english), first);

    EXPECT_EQ(service->recognizer(french), nullptr);
    // Had the missing recogniser not been cached, the log would show fr_FR twice.
    EXPECT_EQ(service->recognizer(french), nullptr);  // the absent answer is cached too

    const auto again = service->recognizer(english);
    // A different pointer shows a new recogniser was made for English, not the old one kept.
    EXPECT_NE(again, first);  // the French entry replaced it
    EXPECT_EQ(log->calls, (QStringList{"makeRecognizer en_US", "makeRecognizer fr_FR", "makeRecognizer en_US"}));

    // hasOnDeviceRecognizer is false both for a recogniser that works only on a server and for
    // none at all.
    factory->serverOnly << QStringLiteral("de_DE");
    EXPECT_TRUE(service->hasOnDeviceRecognizer(english));
    EXPECT_FALSE(service->hasOnDeviceRecognizer(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_FALSE(service->hasOnDeviceRecognizer(french));
}

// Destroying the service while a start waits, or while it listens, must leave nothing that touches
// it later: the pending start still completes, the event loop turns for 20 ms so any queued work
// runs, and the live recognition is cancelled.
TEST_F(OfflineSpeechServiceTest, AServiceThatGoesAwayMidStartOrMidSessionIsNotTouchedAgain)
{
    auto starting = service->start(english);  // waits for the speech permission's answer
    service.reset();
    test::await(std::move(starting));
    test::spinFor(std::chrono::milliseconds(20));

    // A fresh set of fakes, since the fixture's went away with the first service.
    auto log2 = std::make_shared<DictationLog>();
    auto factory2 = std::make_unique<test::FakeRecognizerFactory>(log2);
    auto* factory2Raw = factory2.get();
    auto listening = std::make_unique<OfflineSpeechService>(std::make_shared<test::FakePermissions>(log2),
                                                            std::make_unique<test::FakeAudioEngine>(log2),
                                                            std::move(factory2));
    test::await(listening->start(english));
    ASSERT_TRUE(listening->isListening());
    const auto recognition = factory2Raw->made.back()->recognitions.back();
    listening.reset();

    EXPECT_TRUE(recognition->cancelled);  // nothing keeps recognising for a service that is gone
    // A late final result from the recogniser thread must find nothing left to update.
    deliver(*recognition, QStringLiteral("too late"), true);
}

} // namespace
} // namespace pw
