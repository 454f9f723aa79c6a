#include "GioApplicationLauncher.h"

#include "platform/apps/AppsPlatformError.h"
#include "platform/glib/GLibHandles.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <signal.h>

namespace pw::apps {

namespace {

constexpr qint64 kStartingWindowMs = 15000;
constexpr int kReopenTimeoutMs = 5000;

glib::ObjectPtr<GDesktopAppInfo> desktopAppInfo(const QString& bundleIdentifier)
{
    if (bundleIdentifier.isEmpty())
        return nullptr;
    const QByteArray id = (bundleIdentifier + QStringLiteral(".desktop")).toUtf8();
    return glib::ObjectPtr<GDesktopAppInfo>(g_desktop_app_info_new(id.constData()));
}

void rememberPid(GDesktopAppInfo*, GPid pid, gpointer target)
{
    *static_cast<qint64*>(target) = pid;
}

} // namespace

GioApplicationLauncher::GioApplicationLauncher(QObject* parent) : QObject(parent) {}

QString GioApplicationLauncher::objectPathFor(const QString& bundleIdentifier)
{
    QString path = QLatin1Char('/') + bundleIdentifier;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

bool GioApplicationLauncher::isInstalled(const QString& bundleIdentifier)
{
    return desktopAppInfo(bundleIdentifier) != nullptr;
}

bool GioApplicationLauncher::isStillStarting(const QString& bundleIdentifier) const
{
    const auto it = m_pending.constFind(bundleIdentifier);
    if (it == m_pending.constEnd() || it->started.elapsed() > kStartingWindowMs)
        return false;
    return ::kill(static_cast<pid_t>(it->processIdentifier), 0) == 0;
}

VoidResult GioApplicationLauncher::launch(const QString& bundleIdentifier)
{
    auto info = desktopAppInfo(bundleIdentifier);
    if (!info)
        return AppsPlatformError::launchFailed(bundleIdentifier, QStringLiteral("it is not installed."));
    if (isStillStarting(bundleIdentifier))
        return {};
    m_pending.remove(bundleIdentifier);

    glib::ObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    qint64 pid = 0;
    GError* rawError = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib detaches the child, so nothing is left to reap.
    // D-Bus activatable entries are started over the bus and report no process.
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        info.get(), nullptr, context.get(), G_SPAWN_SEARCH_PATH, nullptr, nullptr, &rememberPid, &pid, &rawError);
    glib::ErrorPtr error(rawError);
    if (!launched)
        return AppsPlatformError::launchFailed(bundleIdentifier,
                                               error ? QString::fromUtf8(error->message) : QStringLiteral("unknown failure."));
    if (pid > 0) {
        PendingLaunch pending;
        pending.processIdentifier = pid;
        pending.started.start();
        m_pending.insert(bundleIdentifier, pending);
    }
    return {};
}

void GioApplicationLauncher::requestReopen(const QString& bundleIdentifier, std::function<void()> onReopened)
{
    auto info = desktopAppInfo(bundleIdentifier);
    // Only applications that take requests over D-Bus have a way to reopen; the others are
    // brought forward by activating their windows alone.
    if (!info || !g_desktop_app_info_get_boolean(info.get(), "DBusActivatable"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;

    QDBusMessage call = QDBusMessage::createMethodCall(bundleIdentifier, objectPathFor(bundleIdentifier),
                                                      QStringLiteral("org.freedesktop.Application"),
                                                      QStringLiteral("Activate"));
    call << QVariantMap{};   // platform data: nothing to pass
    // A bus that activates services would otherwise start a second instance when the running
    // one does not own its name.
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReopenTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [callback = std::move(onReopened)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                // Errors are of no use here: the windows were activated directly anyway.
                if (!finished->isError() && callback)
                    callback();
            });
}

} // namespace pw::apps
