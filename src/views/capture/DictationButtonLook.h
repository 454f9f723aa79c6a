#pragma once

#include <QString>

namespace pw {

// How the capture panel's icon-only dictation button presents itself.
struct DictationButtonLook {
    QString label;          // the button's text (shown only when its icon is missing)
    QString iconName;       // symbol name for symbolIcon
    QString accessibleName;
    QString helpText;       // tool tip
    bool enabled = false;
};

DictationButtonLook dictationButtonLook(bool isListening, bool isStarting, bool hasOnDeviceRecognizer);

} // namespace pw
