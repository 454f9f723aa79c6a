/*
 * Test doubles for the three ports that ResumeService and AttachmentService call: window listing
 * and activation, launching, and opening URLs. Each one appends its calls as short strings in
 * order, so tests can compare whole call sequences. Each one returns answers the test sets
 * beforehand. Reopen callbacks are stored instead of run, so a test can play the application's
 * answer later.
 */
#pragma once

#include "services/resume/ApplicationLaunching.h"
#include "services/resume/UrlOpening.h"
#include "services/resume/WorkspaceApplications.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

namespace pw::test {

struct FakeWorkspace : WorkspaceApplications {
    // Keyed by bundle identifier. An unknown key yields an empty list through QHash::value.
    QHash<QString, QList<RunningApplication>> running;
    // When set, it is returned in place of any list.
    std::optional<Error> listError;
    bool activationAccepted = true;
    // Entries look like "list <id>", "unhide <pid>" and "activate <pid>". A missing pid is written
    // as 0.
    QStringList calls;

    Result<QList<RunningApplication>> runningApplications(const QString& bundleIdentifier) override
    {
        calls << QStringLiteral("list ") + bundleIdentifier;
        if (listError)
            return *listError;
        return running.value(bundleIdentifier);
    }
    void unhide(const RunningApplication& application) override
    {
        calls << QStringLiteral("unhide %1").arg(application.processIdentifier.value_or(0));
    }
    bool activate(const RunningApplication& application) override
    {
        calls << QStringLiteral("activate %1").arg(application.processIdentifier.value_or(0));
        return activationAccepted;
    }
};

struct FakeLauncher : ApplicationLaunching {
    QSet<QString> installed;
    // Returned as it is from every launch call.
    VoidResult launchResult;
    QStringList calls;
    // Callbacks are kept without being run; a test runs one to act as the application's reopen
    // answer.
    QList<std::function<void()>> pendingReopens;

    bool isInstalled(const QString& bundleIdentifier) override { return installed.contains(bundleIdentifier); }
    VoidResult launch(const QString& bundleIdentifier) override
    {
        calls << QStringLiteral("launch ") + bundleIdentifier;
        return launchResult;
    }
    void requestReopen(const QString& bundleIdentifier, std::function<void()> onReopened) override
    {
        calls << QStringLiteral("reopen ") + bundleIdentifier;
        pendingReopens.append(std::move(onReopened));
    }
};

struct FakeOpener : UrlOpening {
    // What openUrl reports. The URL is recorded whatever the answer.
    bool answer = true;
    QList<QUrl> opened;
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return answer;
    }
};

} // namespace pw::test
