/*
 * Turns the dictation state into the button's label, icon, accessible name, tool tip and enabled
 * flag. Listening takes precedence over starting.
 */
#include "DictationButtonLook.h"

namespace pw {

DictationButtonLook dictationButtonLook(bool isListening, bool isStarting, bool hasOnDeviceRecognizer)
{
    DictationButtonLook look;
    // Listening is checked first, so if both flags are true the button shows the stop look.
    if (isListening) {
        look.label = QStringLiteral("Stop dictation");
        look.iconName = QStringLiteral("stop.fill");
    } else if (isStarting) {
        look.label = QStringLiteral("Starting dictation");
        look.iconName = QStringLiteral("hourglass");
    } else {
        look.label = QStringLiteral("Dictate locally");
        look.iconName = QStringLiteral("mic.fill");
    }
    look.accessibleName = isListening ? QStringLiteral("Stop on-device dictation")
                                      : QStringLiteral("Start on-device dictation");
    look.helpText = hasOnDeviceRecognizer ? QStringLiteral("On-device dictation")
                                          : QStringLiteral("On-device dictation unavailable for this language");
    // Disabled while a start is under way, so a second press cannot begin another. Without an
    // on-device recognizer it stays disabled in every state.
    look.enabled = hasOnDeviceRecognizer && !isStarting;
    return look;
}

} // namespace pw
