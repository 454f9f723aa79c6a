#include "FileManagerRevealer.h"

#include <QCoroDBusPendingCall>
#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>

namespace pw::apps {

namespace {

// A file manager started on demand may take a moment; a hung one must not leave the user
// without a window for long.
constexpr int replyTimeoutMs = 5000;

QCoro::Task<> showItem(QUrl item, std::shared_ptr<UrlOpening> fallback)
{
    auto message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                  QStringLiteral("/org/freedesktop/FileManager1"),
                                                  QStringLiteral("org.freedesktop.FileManager1"),
                                                  QStringLiteral("ShowItems"));
    message << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
    // A named call: g++ 12 destroys temporaries inside a co_await expression twice.
    QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(message, replyTimeoutMs);
    const QDBusMessage reply = co_await call;
    if (reply.type() == QDBusMessage::ErrorMessage && fallback)
        fallback->openUrl(item);
}

} // namespace

FileManagerRevealer::FileManagerRevealer(std::shared_ptr<UrlOpening> fallback)
    : m_fallback(std::move(fallback))
{
}

void FileManagerRevealer::reveal(const QString& path)
{
    // Runs on by itself until the file manager answers; nothing waits for it.
    showItem(QUrl::fromLocalFile(path), m_fallback);
}

} // namespace pw::apps
