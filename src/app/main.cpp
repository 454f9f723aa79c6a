#include "LiveStore.h"
#include "StoreStatusWindow.h"

#include "services/reminders/ReminderService.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QCoro::Task<> loadStore(pw::AppState* state, pw::ReminderService* reminders, pw::StoreStatusWindow* window)
{
    co_await reminders->start();
    co_await state->load();
    window->markLoaded();
}

} // namespace

int main(int argc, char** argv)
{
    // Widgets only: skip loading an OpenGL stack the program never draws with.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pocketwisp"));
    QApplication::setDesktopFileName(QStringLiteral(POCKETWISP_APP_ID));

    auto live = pw::makeLiveStore();
    if (!live) {
        QMessageBox::critical(nullptr, QStringLiteral("Pocketwisp"), live.error().errorDescription());
        return 1;
    }
    pw::StoreStatusWindow window(*live->state);
    window.show();
    loadStore(live->state.get(), live->reminders, &window);
    return QApplication::exec();
}
