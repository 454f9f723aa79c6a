#pragma once

#include "services/dictation/SpeechPermissionBridge.h"

namespace pw {

// Linux asks no one before a program may recognise speech or record, so the two questions are
// answered from what the system offers:
// - speech recognition: always granted; the recogniser runs inside this process on a model
//   from the disk, and nothing leaves the computer.
// - microphone: granted when a sound server answers (within a few seconds, without starting
//   one) and offers at least one source that records from outside, i.e. not only monitors of
//   outputs. Refused otherwise: no sound server, a server that does not answer, or nothing to
//   record from. Whether the chosen source itself works is the input format's question.
class LinuxSpeechPermissions final : public SpeechPermissionBridge {
public:
    QCoro::Task<SpeechAuthorizationStatus> requestSpeechAuthorization() override;
    QCoro::Task<bool> requestMicrophoneAuthorization() override;
};

} // namespace pw
