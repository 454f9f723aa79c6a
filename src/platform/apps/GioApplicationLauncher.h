#pragma once

#include "services/resume/ApplicationLaunching.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

namespace pw::apps {

// Starts installed applications from their desktop entries through GIO, and asks running
// ones to reopen through org.freedesktop.Application when their entry is D-Bus activatable.
// Main thread only.
class GioApplicationLauncher : public QObject, public ApplicationLaunching {
    Q_OBJECT
public:
    explicit GioApplicationLauncher(QObject* parent = nullptr);

    bool isInstalled(const QString& bundleIdentifier) override;
    VoidResult launch(const QString& bundleIdentifier) override;
    void requestReopen(const QString& bundleIdentifier, std::function<void()> onReopened) override;

    // The D-Bus object path org.freedesktop.Application uses for an application ID.
    static QString objectPathFor(const QString& bundleIdentifier);

private:
    // A process started here that has not shown a window yet: a second request in that time
    // must not start a second instance.
    struct PendingLaunch {
        qint64 processIdentifier = 0;
        QElapsedTimer started;
    };
    bool isStillStarting(const QString& bundleIdentifier) const;

    QHash<QString, PendingLaunch> m_pending;
};

} // namespace pw::apps
