/*
 * Fakes for the dictation service's platform interfaces: permissions, audio engine, recogniser and
 * recogniser factory. Every call appends a line to a shared DictationLog, so a test can assert the
 * order in which the service used them. The log is held through shared_ptr by the test and by each
 * fake, so it outlives whatever fakes the service drops. Public fields are knobs a test sets
 * beforehand (answers, start errors, supported locales) and records it reads afterwards (installed
 * taps, started recognitions).
 */
#pragma once

#include "services/dictation/AudioEngine.h"
#include "services/dictation/SpeechPermissionBridge.h"
#include "services/dictation/SpeechRecognitionRequest.h"
#include "services/dictation/SpeechRecognizer.h"

#include <QCoroTimer>
#include <QStringList>

#include <chrono>
#include <memory>

namespace pw::test {

// What the fakes were asked, in order, shared between a test and the fakes the service owns.
struct DictationLog {
    // One entry per call, e.g. "installTap 0 1024 16000/1".
    QStringList calls;
};

struct FakePermissions final : SpeechPermissionBridge {
    explicit FakePermissions(std::shared_ptr<DictationLog> log)
        : log(std::move(log))
    {
    }

    std::shared_ptr<DictationLog> log;
    SpeechAuthorizationStatus speech = SpeechAuthorizationStatus::authorized;
    bool microphone = true;
    // The answers come after a turn of the event loop, as a prompt's would.
    std::chrono::milliseconds answerDelay{5};

    QCoro::Task<SpeechAuthorizationStatus> requestSpeechAuthorization() override
    {
        log->calls << QStringLiteral("speechPermission");
        // Copied before suspending, so changing the field during the delay does not alter this
        // answer.
        const auto answer = speech;
        co_await QCoro::sleepFor(answerDelay);
        co_return answer;
    }
    QCoro::Task<bool> requestMicrophoneAuthorization() override
    {
        log->calls << QStringLiteral("microphonePermission");
        const bool answer = microphone;
        co_await QCoro::sleepFor(answerDelay);
        co_return answer;
    }
};

struct FakeAudioEngine final : AudioEngine {
    explicit FakeAudioEngine(std::shared_ptr<DictationLog> log)
        : log(std::move(log))
    {
    }

    std::shared_ptr<DictationLog> log;
    // Reports 16 kHz mono unless a test changes it.
    AudioFormat format{16000, 1};
    // When set, start fails with this message and running stays false.
    std::optional<QString> startError;

    bool running = false;
    AudioTapBlock tap;  // the installed tap's block
    AudioTapBlock lastTap;  // kept after removal, to play a late buffer through it

    AudioFormat inputFormat(int bus) override
    {
        log->calls << QStringLiteral("inputFormat %1").arg(bus);
        return format;
    }
    void installTap(int bus, int bufferSize, AudioFormat tapFormat, AudioTapBlock block) override
    {
        log->calls << QStringLiteral("installTap %1 %2 %3/%4").arg(bus).arg(bufferSize).arg(tapFormat.sampleRate).arg(tapFormat.channelCount);
        // Both are set here; removeTap clears only tap, so lastTap can still receive a late
        // buffer.
        tap = block;
        lastTap = std::move(block);
    }
    void removeTap(int bus) override
    {
        log->calls << QStringLiteral("removeTap %1").arg(bus);
        tap = nullptr;
    }
    void prepare() override { log->calls << QStringLiteral("prepare"); }
    VoidResult start() override
    {
        log->calls << QStringLiteral("start");
        // Returns Platform error code 99 carrying the test's message.
        if (startError)
            return Error{ErrorDomain::Platform, 99, *startError};
        running = true;
        return {};
    }
    void stop() override
    {
        log->calls << QStringLiteral("stop");
        running = false;
    }
    bool isRunning() const override { return running; }
};

// One recognition the service started: the test plays the recogniser's part through it.
struct FakeRecognition {
    std::shared_ptr<SpeechRecognitionRequest> request;
    RecognitionResultHandler handler;
    bool cancelled = false;
};

struct FakeRecognizer final : SpeechRecognizer {
    struct Task final : RecognitionTask {
        std::shared_ptr<FakeRecognition> recognition;
        void cancel() override { recognition->cancelled = true; }
    };

    explicit FakeRecognizer(std::shared_ptr<DictationLog> log, bool onDevice = true)
        : log(std::move(log))
        , onDevice(onDevice)
    {
    }

    std::shared_ptr<DictationLog> log;
    bool onDevice;
    // One entry per recognitionTask call, through which a test reaches the request and handler and
    // sees whether the task was cancelled.
    std::vector<std::shared_ptr<FakeRecognition>> recognitions;

    bool supportsOnDeviceRecognition() const override { return onDevice; }
    std::unique_ptr<RecognitionTask> recognitionTask(std::shared_ptr<SpeechRecognitionRequest> request,
                                                     RecognitionResultHandler handler) override
    {
        log->calls << QStringLiteral("recognitionTask");
        // The request and handler move into a record shared with the returned task, so the task's
        // cancel marks this record.
        auto recognition = std::make_shared<FakeRecognition>(FakeRecognition{std::move(request), std::move(handler)});
        recognitions.push_back(recognition);
        auto task = std::make_unique<Task>();
        task->recognition = recognition;
        return task;
    }
};

// Makes a recogniser per locale name: on-device ones for `onDevice`, ones that would need a
// server for `serverOnly`, none for the rest. Keeps what it made so tests can drive them.
struct FakeRecognizerFactory final : SpeechRecognizerFactory {
    explicit FakeRecognizerFactory(std::shared_ptr<DictationLog> log)
        : log(std::move(log))
    {
    }

    std::shared_ptr<DictationLog> log;
    QStringList onDevice{QStringLiteral("en_US")};
    QStringList serverOnly;
    std::vector<std::shared_ptr<FakeRecognizer>> made;

    std::shared_ptr<SpeechRecognizer> makeRecognizer(const QLocale& locale) override
    {
        log->calls << QStringLiteral("makeRecognizer %1").arg(locale.name());
        // Matches the locale's full name, e.g. "en_US"; "en" alone would not match.
        const bool local = onDevice.contains(locale.name());
        // A locale on neither list gets nullptr, meaning no recogniser at all.
        if (!local && !serverOnly.contains(locale.name()))
            return nullptr;
        // Recognisers from serverOnly report no on-device support.
        made.push_back(std::make_shared<FakeRecognizer>(log, local));
        return made.back();
    }
};

} // namespace pw::test
