#pragma once

#include "model/Result.h"

namespace pw {

// Failures of on-device dictation that come as error values. Results has no family of its own
// for dictation, so these use the platform family with codes of their own (20 and up).
struct SpeechError {
    enum class Code {
        microphoneUnavailable = 20,
        audioEngine = 21,
        recognizer = 22,
    };

    // The input device reports no usable format (no sample rate or no channels).
    static Error microphoneUnavailable();
    // The audio engine could not start; the message is the engine's own.
    static Error audioEngine(QString message);
    // The recogniser failed; the message is the recogniser's own.
    static Error recognizer(QString message);

    static bool is(const Error& error, Code code) { return error.is(ErrorDomain::Platform, static_cast<int>(code)); }
};

// The texts the service reports when a session cannot start before any audio is involved.
namespace DictationMessage {
QString speechPermissionNotGranted();
QString microphonePermissionNotGranted();
QString unavailableForLanguage();
} // namespace DictationMessage

} // namespace pw
