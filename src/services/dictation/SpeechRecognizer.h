#pragma once

#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pw {

class SpeechRecognitionRequest;

struct RecognitionResult {
    QString bestTranscription;
    bool isFinal = false;
};

// Called on the recogniser's own thread with a result, an error message, or both.
using RecognitionResultHandler =
    std::function<void(std::optional<RecognitionResult> result, std::optional<QString> error)>;

// A running recognition. Cancelling stops it soon; a cancelled task may still deliver a result
// that was already under way.
class RecognitionTask {
public:
    virtual ~RecognitionTask() = default;
    virtual void cancel() = 0;
};

class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;

    // Whether it recognises entirely on this computer; the service refuses it otherwise.
    [[nodiscard]] virtual bool supportsOnDeviceRecognition() const = 0;

    // Starts recognising the request's audio. The handler may be called until the task ends
    // on its own (after a final result or an error) or is cancelled.
    virtual std::unique_ptr<RecognitionTask> recognitionTask(std::shared_ptr<SpeechRecognitionRequest> request,
                                                             RecognitionResultHandler handler) = 0;
};

class SpeechRecognizerFactory {
public:
    virtual ~SpeechRecognizerFactory() = default;

    // The recogniser for a locale, or none when the platform has nothing for its language.
    virtual std::shared_ptr<SpeechRecognizer> makeRecognizer(const QLocale& locale) = 0;
};

} // namespace pw
