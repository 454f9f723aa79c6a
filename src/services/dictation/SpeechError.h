#pragma once

#include "model/Result.h"

namespace pw {

// Failures of on-device dictation that come as error values.
struct SpeechError {
    enum class Code {
        microphoneUnavailable = 1,
        audioEngine = 2,
        recognizer = 3,
    };

    // The input device reports no usable format (no sample rate or no channels).
    static Error microphoneUnavailable();
    // The audio engine could not start; the message is the engine's own.
    static Error audioEngine(QString message);
    // The recogniser failed; the message is the recogniser's own.
    static Error recognizer(QString message);

    static bool is(const Error& error, Code code) { return error.is(ErrorDomain::Speech, static_cast<int>(code)); }
};

// The texts the service reports when a session cannot start before any audio is involved.
namespace DictationMessage {
QString speechPermissionNotGranted();
QString microphonePermissionNotGranted();
QString unavailableForLanguage();
} // namespace DictationMessage

} // namespace pw
