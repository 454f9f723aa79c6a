#pragma once

#include "services/context/ApplicationActivationNotifying.h"
#include "services/context/ContextCapturing.h"

#include <QObject>

namespace pw {

// Remembers the last application other than Pocketwisp that was in front, so that a
// capture opened while Pocketwisp has the focus still describes where the user was.
// Lives on the main thread for the whole process; starts empty and is never cleared.
class ExternalContextTracker : public QObject {
    Q_OBJECT
public:
    explicit ExternalContextTracker(ContextCapturing& capture, QObject* parent = nullptr);

    [[nodiscard]] const CapturedContext& lastExternalContext() const { return m_last; }

    // Follows the desktop's activation notices from now on.
    void observe(ApplicationActivationNotifying& notifier);

    // Reads the frontmost application and keeps it when it is another application.
    void refreshFromFrontmost();

    // What a capture uses: refreshed from the frontmost application first.
    CapturedContext contextForCapture();

    void workspaceDidActivate(const std::optional<pw::RunningApplication>& application);

private:
    void remember(const CapturedContext& context);

    ContextCapturing& m_capture;
    CapturedContext m_last;
};

} // namespace pw
