#include "platform/apps/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QObject>

#include <gtest/gtest.h>

namespace pw {
namespace {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

// The adapter hands addresses to Qt's desktop services; a handler registered for a scheme
// stands in for the desktop's default application.
TEST(DesktopUrlOpener, HandsAddressesToTheDesktopServices)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    apps::DesktopUrlOpener opener;
    const QUrl web(QStringLiteral("https://example.org/page?x=1#part"));
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/some file.txt"));
    EXPECT_TRUE(opener.openUrl(web));
    EXPECT_TRUE(opener.openUrl(file));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(recorder.urls, (QList<QUrl>{web, file}));
}

} // namespace
} // namespace pw

#include "DesktopUrlOpenerTest.moc"
