#pragma once

#include <QUuid>

#include <memory>

namespace pw {

class OfflineSpeechService;
class RecognitionTask;
class SpeechRecognitionRequest;
class SpeechRecognizer;

// Starts a recognition whose results go back to the service on the main thread, tagged with the
// session they belong to. The service is held weakly: results that arrive after it is gone are
// dropped.
class SpeechRecognitionBridge {
public:
    static std::unique_ptr<RecognitionTask> start(SpeechRecognizer& recognizer,
                                                  std::shared_ptr<SpeechRecognitionRequest> request,
                                                  QUuid sessionID, OfflineSpeechService* service);
};

} // namespace pw
