/*
 * Runs one dictation session at a time. start asks for both permissions, takes the cached
 * recogniser for the locale, installs the tap bridge, starts the engine and then the recognition
 * bridge, and reports each failure through the error message. Results reach receiveRecognition on
 * the main thread, and any whose session ID is not the active one are dropped. stop tears down in
 * a fixed order (engine, tap, end of audio, task), then lets go of the request and bridge. Every
 * observable value changes through a setter that emits only on a real change.
 */
#include "OfflineSpeechService.h"

#include "AudioTapBridge.h"
#include "SpeechError.h"
#include "SpeechRecognitionBridge.h"
#include "SpeechRecognitionRequest.h"

#include <QPointer>

namespace pw {

namespace {
constexpr int inputBus = 0;
}

OfflineSpeechService::OfflineSpeechService(std::shared_ptr<SpeechPermissionBridge> permissions,
                                           std::unique_ptr<AudioEngine> audioEngine,
                                           std::unique_ptr<SpeechRecognizerFactory> recognizers, QObject* parent)
    : Dictating(parent)
    , m_permissions(std::move(permissions))
    , m_audioEngine(std::move(audioEngine))
    , m_recognizers(std::move(recognizers))
{
}

// The panel stops dictation when it closes; going away without that must still not leave the
// recogniser running or the tap calling into a dead request, so the plumbing is let go quietly.
OfflineSpeechService::~OfflineSpeechService()
{
    if (m_recognitionTask)
        m_recognitionTask->cancel();
    if (m_request)
        m_request->endAudio();
    if (m_audioEngine) {
        if (m_audioEngine->isRunning())
            m_audioEngine->stop();
        if (m_hasInstalledTap)
            m_audioEngine->removeTap(inputBus);
    }
}

QCoro::Task<> OfflineSpeechService::start(QLocale locale)
{
    // A second start while one is starting or listening is ignored rather than restarting the
    // session.
    if (m_isListening || m_isStarting)
        co_return;
    setStarting(true);
    setErrorMessage(std::nullopt);
    setTranscript(QString());

    // The panel may close (and destroy this service) while a permission answer is awaited.
    QPointer<OfflineSpeechService> self(this);
    // A local copy of the shared_ptr keeps the permission bridge alive across the awaits even if
    // the service, and with it m_permissions, is destroyed meanwhile.
    const auto permissions = m_permissions;

    const SpeechAuthorizationStatus speech = co_await permissions->requestSpeechAuthorization();
    // After each await the service may be gone; nothing on this may be touched unless the QPointer
    // is still set.
    if (!self)
        co_return;
    if (speech != SpeechAuthorizationStatus::authorized) {
        failStart(DictationMessage::speechPermissionNotGranted());
        co_return;
    }

    const bool microphone = co_await permissions->requestMicrophoneAuthorization();
    if (!self)
        co_return;
    if (!microphone) {
        failStart(DictationMessage::microphonePermissionNotGranted());
        co_return;
    }

    const std::shared_ptr<SpeechRecognizer> recognizer = this->recognizer(locale);
    if (!recognizer || !recognizer->supportsOnDeviceRecognition()) {
        failStart(DictationMessage::unavailableForLanguage());
        co_return;
    }

    // The new ID becomes active before any plumbing exists, so results still queued from an
    // earlier session no longer match.
    const QUuid sessionID = QUuid::createUuid();
    m_activeSessionID = sessionID;

    m_request = std::make_shared<SpeechRecognitionRequest>();
    m_request->requiresOnDeviceRecognition = true;
    m_request->shouldReportPartialResults = true;

    const AudioFormat format = m_audioEngine->inputFormat(inputBus);
    if (!format.isUsable()) {
        // stop clears the session ID and the request made above; setListening(false) emits nothing
        // because listening was never set.
        stop();
        failStart(SpeechError::microphoneUnavailable().message);
        co_return;
    }

    m_audioTapBridge = std::make_shared<AudioTapBridge>(m_request);
    m_audioTapBridge->install(*m_audioEngine, inputBus, format);
    // The flag lets stop and the destructor remove the tap only when one was actually installed.
    m_hasInstalledTap = true;

    m_audioEngine->prepare();
    if (const VoidResult started = m_audioEngine->start(); !started) {
        stop();
        failStart(started.error().message);
        co_return;
    }

    setListening(true);
    // A listener of the change above may already have stopped the session.
    if (m_activeSessionID == sessionID && m_request)
        m_recognitionTask = SpeechRecognitionBridge::start(*recognizer, m_request, sessionID, this);
    // Runs on this path even when a listener stopped the session, so starting always ends false.
    setStarting(false);
}

void OfflineSpeechService::stop()
{
    // Clearing the ID first makes any result already queued for this session be dropped by
    // receiveRecognition.
    m_activeSessionID.reset();
    if (m_audioEngine->isRunning())
        m_audioEngine->stop();
    if (m_hasInstalledTap) {
        m_audioEngine->removeTap(inputBus);
        m_hasInstalledTap = false;
    }
    // Marking the end wakes a recogniser waiting in takeAudio before its task is cancelled.
    if (m_request)
        m_request->endAudio();
    if (m_recognitionTask) {
        m_recognitionTask->cancel();
        m_recognitionTask.reset();
    }
    // Releasing the request and the bridge empties the tap's weak links, so buffers still arriving
    // from the audio thread are discarded.
    m_request.reset();
    m_audioTapBridge.reset();
    setListening(false);
}

bool OfflineSpeechService::hasOnDeviceRecognizer(const QLocale& locale)
{
    const auto found = recognizer(locale);
    return found && found->supportsOnDeviceRecognition();
}

std::shared_ptr<SpeechRecognizer> OfflineSpeechService::recognizer(const QLocale& locale)
{
    // Keyed on the locale name, e.g. "de_DE"; a null recogniser is cached too, so asking again for
    // the same locale does not call the factory.
    const QString identifier = locale.name();
    if (m_cachedLocaleIdentifier == identifier)
        return m_cachedRecognizer;
    m_cachedRecognizer = m_recognizers->makeRecognizer(locale);
    m_cachedLocaleIdentifier = identifier;
    return m_cachedRecognizer;
}

void OfflineSpeechService::receiveRecognition(std::optional<QString> text, bool isFinal,
                                              std::optional<QString> failure, QUuid sessionID)
{
    if (m_activeSessionID != sessionID)
        return;
    if (text)
        setTranscript(*text);
    // A partial result only updates the transcript; a final result or a failure ends the session.
    if (!isFinal && !failure)
        return;
    stop();
    // A failure is shown only when no text was recognised: text "hello" with a failure keeps the
    // transcript and sets no error, while no text with failure "x" sets the error to "x".
    if (text && !text->isEmpty())
        return;
    if (failure)
        setErrorMessage(*failure);
}

void OfflineSpeechService::failStart(const QString& message)
{
    // The message is set before starting turns false, so a listener of isStartingChanged already
    // sees it.
    setErrorMessage(message);
    setStarting(false);
}

void OfflineSpeechService::setListening(bool value)
{
    if (m_isListening == value)
        return;
    m_isListening = value;
    Q_EMIT isListeningChanged();
}

void OfflineSpeechService::setStarting(bool value)
{
    if (m_isStarting == value)
        return;
    m_isStarting = value;
    Q_EMIT isStartingChanged();
}

void OfflineSpeechService::setTranscript(const QString& value)
{
    if (m_transcript == value)
        return;
    m_transcript = value;
    Q_EMIT transcriptChanged();
}

void OfflineSpeechService::setErrorMessage(std::optional<QString> value)
{
    if (m_errorMessage == value)
        return;
    m_errorMessage = std::move(value);
    Q_EMIT errorMessageChanged();
}

} // namespace pw
