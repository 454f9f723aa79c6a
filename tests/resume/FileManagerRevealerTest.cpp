/*
 * Checks that FileManagerRevealer asks a file manager on the session bus to show a folder when one
 * owns org.freedesktop.FileManager1, and otherwise hands the folder's file URL to its opener. The
 * test first requires that no such name is owned, reveals the folder, and waits for the fallback
 * URL. It then starts python-dbusmock under that name, gives the mock a ShowItems method, and
 * reveals again. Finally it reads the mock's recorded calls through gdbus and checks that the
 * fallback opener stayed unused.
 */
#include "platform/apps/FileManagerRevealer.h"
#include "support/Await.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QProcess>

#include <gtest/gtest.h>

namespace pw {
namespace {

// Records every URL it receives and always reports success.
struct RecordingOpener : UrlOpening {
    QList<QUrl> urls;
    bool openUrl(const QUrl& url) override
    {
        urls.append(url);
        return true;
    }
};

// Used as the bus name and as the interface name, both when starting the mock and when adding its
// method.
const QString fileManagerName = QStringLiteral("org.freedesktop.FileManager1");

bool fileManagerPresent()
{
    // value() waits for the bus's answer; an error reply gives false.
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(fileManagerName).value();
}

// Both cases in one test: they depend on whether a file manager owns its name on the shared
// session bus, so they must not run side by side.
TEST(FileManagerRevealer, ShowsTheFolderInTheFileManagerElseOpensIt)
{
    // Precondition for the fallback half: an outside file manager on this bus would take the call
    // instead.
    ASSERT_FALSE(fileManagerPresent()) << "the test session has no file manager of its own";
    // The space in the folder name checks that the URL sent to the file manager is
    // percent-encoded.
    const QString folder = QStringLiteral("/tmp/Pocketwisp data");
    const QUrl folderUrl = QUrl::fromLocalFile(folder);
    auto opener = std::make_shared<RecordingOpener>();
    apps::FileManagerRevealer revealer(opener);

    revealer.reveal(folder);
    // The revealer may answer asynchronously, so the test polls until the fallback URL arrives.
    ASSERT_TRUE(test::waitUntil([&] { return !opener->urls.isEmpty(); })) << "no file manager: the folder opens";
    EXPECT_EQ(opener->urls, QList<QUrl>{folderUrl});

    // The dbusmock arguments are, in order: the bus name, the object path, and the interface the
    // mock serves.
    QProcess mock;
    mock.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-m"), QStringLiteral("dbusmock"), fileManagerName,
                QStringLiteral("/org/freedesktop/FileManager1"), fileManagerName});
    // The mock is usable only once its bus name is registered.
    ASSERT_TRUE(test::waitUntil(fileManagerPresent)) << "dbusmock did not start";
    QDBusInterface control(fileManagerName, QStringLiteral("/org/freedesktop/FileManager1"),
                           QStringLiteral("org.freedesktop.DBus.Mock"));
    // AddMethod gets the interface, the method name, the input signature "ass" (an array of
    // strings, then a string), and an empty output signature and body. An empty error message
    // means the call succeeded.
    ASSERT_TRUE(control.call(QStringLiteral("AddMethod"), fileManagerName, QStringLiteral("ShowItems"),
                             QStringLiteral("ass"), QString(), QString())
                    .errorMessage()
                    .isEmpty());

    // Cleared so that the final check sees only what the second reveal did.
    opener->urls.clear();
    revealer.reveal(folder);
    // gdbus prints the recorded calls with their arguments as text.
    QString recorded;
    const bool called = test::waitUntil([&] {
        QProcess gdbus;
        gdbus.start(QStringLiteral("gdbus"), {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("-d"),
                                              fileManagerName, QStringLiteral("-o"),
                                              QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("-m"),
                                              QStringLiteral("org.freedesktop.DBus.Mock.GetMethodCalls"),
                                              QStringLiteral("ShowItems")});
        // Each poll waits at most five seconds for gdbus to finish.
        gdbus.waitForFinished(5000);
        recorded = QString::fromUtf8(gdbus.readAllStandardOutput());
        return recorded.contains(QStringLiteral("file://"));
    });
    ASSERT_TRUE(called) << "the file manager was asked to show the folder: " << recorded.toStdString();
    // The recorded argument must be the folder URL in fully encoded form, so the space appears as
    // %20.
    EXPECT_TRUE(recorded.contains(folderUrl.toString(QUrl::FullyEncoded))) << recorded.toStdString();
    // Gives any late fallback time to happen before checking that it did not.
    test::spinFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(opener->urls.isEmpty()) << "the folder itself is not opened as well";

    // Stops the mock so that its bus name is released.
    mock.terminate();
    mock.waitForFinished(5000);
}

} // namespace
} // namespace pw
