#pragma once

#include <QCoroTask>

namespace pw {

enum class SpeechAuthorizationStatus {
    notDetermined,
    denied,
    restricted,
    authorized,
};

// The two permission questions a session asks, speech first, then the microphone. Both may
// wait for an answer and never fail: a question that cannot be asked counts as refused.
class SpeechPermissionBridge {
public:
    virtual ~SpeechPermissionBridge() = default;

    virtual QCoro::Task<SpeechAuthorizationStatus> requestSpeechAuthorization() = 0;
    virtual QCoro::Task<bool> requestMicrophoneAuthorization() = 0;
};

} // namespace pw
