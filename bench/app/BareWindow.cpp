// The floor for start-up: a Qt Widgets program that shows one small frameless window and
// nothing else, started and timed exactly as the program is.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    // As the program does: no OpenGL stack for a widgets-only window.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.resize(80, 80);
    window.show();
    return QApplication::exec();
}
