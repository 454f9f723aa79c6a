/*
 * Builds Speech-domain Error values with fixed codes; only microphoneUnavailable carries its own
 * text, the others carry the caller's message. DictationMessage holds the fixed texts the service
 * reports before any audio is touched.
 */
#include "SpeechError.h"

namespace pw {

Error SpeechError::microphoneUnavailable()
{
    return {ErrorDomain::Speech, static_cast<int>(Code::microphoneUnavailable),
            QStringLiteral("The selected microphone is unavailable. Choose another input device in your sound "
                           "settings and try again.")};
}

Error SpeechError::audioEngine(QString message)
{
    // The enum is stored as the error's integer code, so SpeechError::is matches on the same
    // domain and number.
    return {ErrorDomain::Speech, static_cast<int>(Code::audioEngine), std::move(message)};
}

Error SpeechError::recognizer(QString message)
{
    return {ErrorDomain::Speech, static_cast<int>(Code::recognizer), std::move(message)};
}

namespace DictationMessage {

QString speechPermissionNotGranted()
{
    return QStringLiteral("Speech recognition permission was not granted.");
}

QString microphonePermissionNotGranted()
{
    return QStringLiteral("Microphone permission was not granted.");
}

QString unavailableForLanguage()
{
    return QStringLiteral("On-device dictation is unavailable for this language.");
}

} // namespace DictationMessage

} // namespace pw
