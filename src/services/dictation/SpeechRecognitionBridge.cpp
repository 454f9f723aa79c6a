/*
 * Wraps a recogniser's result handler so that each result is copied on the recogniser's thread and
 * replayed on the main thread into the service's receiveRecognition, tagged with the session ID.
 * The returned task belongs to the caller, who cancels it.
 */
#include "SpeechRecognitionBridge.h"

#include "OfflineSpeechService.h"
#include "SpeechRecognizer.h"

#include <QCoreApplication>
#include <QPointer>

namespace pw {

std::unique_ptr<RecognitionTask> SpeechRecognitionBridge::start(SpeechRecognizer& recognizer,
                                                                std::shared_ptr<SpeechRecognitionRequest> request,
                                                                QUuid sessionID, OfflineSpeechService* service)
{
    // Results are queued to the application object and run on its thread, which is only right when
    // the service lives on that same thread.
    Q_ASSERT(QCoreApplication::instance() && service->thread() == QCoreApplication::instance()->thread());
    QPointer<OfflineSpeechService> weakService(service);
    auto handler = [weakService, sessionID](std::optional<RecognitionResult> result, std::optional<QString> error) {
        // Runs on the recogniser's thread: copy what is needed and touch the service only on the
        // main thread, where the weak pointer can be trusted.
        std::optional<QString> text;
        bool isFinal = false;
        // A call with only an error leaves the text absent and isFinal false; receiveRecognition
        // still ends the session because of the failure.
        if (result) {
            text = result->bestTranscription;
            isFinal = result->isFinal;
        }
        // Posting to the application object queues the call onto the main thread even if the
        // service is deleted in the meantime; the QPointer check there then turns it into a no-op.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weakService, sessionID, text = std::move(text), isFinal, failure = std::move(error)] {
                if (weakService)
                    weakService->receiveRecognition(text, isFinal, failure, sessionID);
            },
            Qt::QueuedConnection);
    };
    return recognizer.recognitionTask(std::move(request), std::move(handler));
}

} // namespace pw
