#pragma once

#include "AudioEngine.h"
#include "Dictating.h"
#include "SpeechPermissionBridge.h"
#include "SpeechRecognizer.h"

#include <QUuid>

#include <memory>
#include <optional>

namespace pw {

class AudioTapBridge;
class SpeechRecognitionRequest;

// Turns the microphone's sound into text on this computer, for one capture panel. Main thread
// only; the platform's threads reach it only through the tap and recognition bridges, and the
// session identifier keeps results of a stopped or earlier session out.
class OfflineSpeechService final : public Dictating {
    Q_OBJECT

public:
    OfflineSpeechService(std::shared_ptr<SpeechPermissionBridge> permissions, std::unique_ptr<AudioEngine> audioEngine,
                         std::unique_ptr<SpeechRecognizerFactory> recognizers, QObject* parent = nullptr);
    ~OfflineSpeechService() override;

    [[nodiscard]] bool isListening() const override { return m_isListening; }
    [[nodiscard]] bool isStarting() const override { return m_isStarting; }
    [[nodiscard]] QString transcript() const override { return m_transcript; }
    [[nodiscard]] std::optional<QString> errorMessage() const override { return m_errorMessage; }

    QCoro::Task<> start(QLocale locale) override;
    void stop() override;
    [[nodiscard]] bool hasOnDeviceRecognizer(const QLocale& locale) override;

    // The recogniser for a locale, kept for the last locale asked about (also when there is none).
    std::shared_ptr<SpeechRecognizer> recognizer(const QLocale& locale);

    // Read-only views of the session's plumbing, for diagnostics and tests.
    [[nodiscard]] bool hasInstalledTap() const { return m_hasInstalledTap; }
    [[nodiscard]] std::optional<QUuid> activeSessionID() const { return m_activeSessionID; }

private:
    friend class SpeechRecognitionBridge;

    void receiveRecognition(std::optional<QString> text, bool isFinal, std::optional<QString> failure,
                            QUuid sessionID);

    void failStart(const QString& message);
    void setListening(bool value);
    void setStarting(bool value);
    void setTranscript(const QString& value);
    void setErrorMessage(std::optional<QString> value);

    bool m_isListening = false;
    bool m_isStarting = false;
    QString m_transcript;
    std::optional<QString> m_errorMessage;

    std::shared_ptr<SpeechPermissionBridge> m_permissions;
    std::unique_ptr<AudioEngine> m_audioEngine;
    std::unique_ptr<SpeechRecognizerFactory> m_recognizers;

    std::unique_ptr<RecognitionTask> m_recognitionTask;
    std::shared_ptr<SpeechRecognitionRequest> m_request;
    std::shared_ptr<AudioTapBridge> m_audioTapBridge;
    bool m_hasInstalledTap = false;
    std::optional<QUuid> m_activeSessionID;
    std::shared_ptr<SpeechRecognizer> m_cachedRecognizer;
    std::optional<QString> m_cachedLocaleIdentifier;
};

} // namespace pw
