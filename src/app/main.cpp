#include "AppDelegate.h"
#include "LiveStore.h"
#include "SingleInstance.h"

#include "platform/speech/OfflineDictation.h"
#include "resources/Resources.h"
#include "views/theme/Appearance.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char** argv)
{
    // Widgets only: skip loading an OpenGL stack the program never draws with.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pocketwisp"));
    // Settings are kept per build variant, like the data folder and the key.
    QApplication::setOrganizationName(QStringLiteral(POCKETWISP_APP_ID));
    QApplication::setDesktopFileName(QStringLiteral(POCKETWISP_APP_ID));
    // The creature and the panels are tool windows; closing the last window is no reason to end.
    QApplication::setQuitOnLastWindowClosed(false);
    pw::initResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pocketwisp.png")));
    pw::AppearanceSource::instance().setPaletteFollowsAppearance(true);

    pw::SingleInstance instance(QStringLiteral(POCKETWISP_APP_ID));
    QString instanceError;
    switch (instance.claim(&instanceError)) {
    case pw::SingleInstance::Claim::owner:
        break;
    case pw::SingleInstance::Claim::forwarded:
        return 0;
    case pw::SingleInstance::Claim::unanswered:
        std::fprintf(stderr, "%s\n", qPrintable(instanceError));
        return 1;
    case pw::SingleInstance::Claim::alone:
        std::fprintf(stderr, "pocketwisp: running without the one-instance check (%s)\n", qPrintable(instanceError));
        break;
    }

    auto live = pw::makeLiveStore();
    if (!live) {
        const QString message =
            QStringLiteral("Pocketwisp could not initialize local storage: %1").arg(live.error().errorDescription());
        std::fprintf(stderr, "%s\n", qPrintable(message));
        QMessageBox::critical(nullptr, QStringLiteral("Pocketwisp"), message);
        return 1;
    }

    // Each capture panel gets its own dictation service, on this computer's sound server.
    pw::AppDelegate delegate(std::move(live).value(), [] { return pw::makeOfflineDictation(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &pw::AppDelegate::applicationWillTerminate);
    instance.setActivationHandler([&delegate] { delegate.bringForward(); });
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
