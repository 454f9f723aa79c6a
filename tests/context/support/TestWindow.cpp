// A small X client for the desktop tests: maps top-level windows that describe an
// application through the usual hints, optionally serves org.freedesktop.Application on the
// session bus, and notes what happened to it in a marker file.
//
//   pw_test_window [--class INSTANCE,CLASS] [--title TEXT] [--pid N | --no-pid]
//                  [--gtk-app-id ID] [--kde-desktop-file ID] [--windows N] [--legacy-title]
//                  [--dbus-name NAME] [--marker FILE] [--lifetime SECONDS]
//
// Prints "window <id>" for each window and "ready" once everything is set up. Exits when its
// display goes away, on SIGTERM, or after the lifetime (60 s by default).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariantMap>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Set from --marker in main; while it is empty, note writes nothing.
QString g_marker;

// Opens, appends and closes on every call, so each line is written out when note returns.
void note(const QByteArray& line)
{
    if (g_marker.isEmpty())
        return;
    QFile file(g_marker);
    if (file.open(QIODevice::Append))
        file.write(line + '\n');
}

// Exported with ExportScriptableSlots, so only the Q_SCRIPTABLE slots are callable on the bus;
// each one only records its name in the marker file.
class ApplicationObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    using QObject::QObject;
public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap&) { note("activate"); }
    Q_SCRIPTABLE void Open(const QStringList&, const QVariantMap&) { note("open"); }
    Q_SCRIPTABLE void ActivateAction(const QString&, const QVariantList&, const QVariantMap&) { note("action"); }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // Passing 0 for only_if_exists creates the atom when it is missing. A failed reply gives
    // XCB_ATOM_NONE, and the reply is released with free.
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const QByteArray& value)
{
    // Format 8 means the length counts bytes, so value.size() is the element count.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, static_cast<uint32_t>(value.size()), value.constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // The defaults apply when an option is absent: class pwtest,PwTest, one window, 60 seconds.
    const QCommandLineOption classOption("class", "WM_CLASS", "instance,class", "pwtest,PwTest");
    const QCommandLineOption titleOption("title", "title", "text", "Test window");
    const QCommandLineOption pidOption("pid", "_NET_WM_PID", "n");
    const QCommandLineOption noPidOption("no-pid", "no _NET_WM_PID");
    const QCommandLineOption gtkOption("gtk-app-id", "_GTK_APPLICATION_ID", "id");
    const QCommandLineOption kdeOption("kde-desktop-file", "_KDE_NET_WM_DESKTOP_FILE", "id");
    const QCommandLineOption windowsOption("windows", "window count", "n", "1");
    const QCommandLineOption legacyTitleOption("legacy-title", "WM_NAME only, no _NET_WM_NAME");
    const QCommandLineOption busOption("dbus-name", "bus name", "name");
    const QCommandLineOption markerOption("marker", "marker file", "file");
    const QCommandLineOption lifetimeOption("lifetime", "seconds", "s", "60");
    parser.addOptions({classOption, titleOption, pidOption, noPidOption, gtkOption, kdeOption, windowsOption, legacyTitleOption, busOption,
                       markerOption, lifetimeOption});
    parser.process(app);
    g_marker = parser.value(markerOption);
    note("start " + QByteArray::number(QCoreApplication::applicationPid()));

    int screenNumber = 0;
    // A null display name means $DISPLAY; screenNumber receives that display's default screen.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "pw_test_window: no display\n");
        return 2;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Advances the roots iterator to the default screen.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    const QStringList classParts = parser.value(classOption).split(',');
    // WM_CLASS holds two NUL-terminated strings, instance then class; the default gives
    // "pwtest\0PwTest\0", and a missing class part gives an empty string.
    QByteArray wmClass = classParts.value(0).toUtf8() + '\0' + classParts.value(1).toUtf8() + '\0';
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    // A non-numeric or non-positive count still makes one window.
    const int count = std::max(1, parser.value(windowsOption).toInt());
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        // Values are listed in the order of their mask bits: background pixel, then event mask.
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        // Each window is offset 30 pixels further, so the third sits at (100, 100).
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<int16_t>(40 + 30 * i), static_cast<int16_t>(40 + 30 * i),
                          240, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        QByteArray title = parser.value(titleOption).toUtf8();
        // Titles are numbered only when there are several, e.g. "Test window 2".
        if (count > 1)
            title += ' ' + QByteArray::number(i + 1);
        setText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
        setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        // With --legacy-title only WM_NAME, as STRING, names the window.
        if (!parser.isSet(legacyTitleOption))
            setText(c, w, atom(c, "_NET_WM_NAME"), utf8, title);
        if (!parser.isSet(noPidOption)) {
            // --pid lets a window claim any pid; otherwise it is this process's own, and --no-pid
            // omits the property.
            const uint32_t pid = parser.isSet(pidOption) ? parser.value(pidOption).toUInt()
                                                         : static_cast<uint32_t>(QCoreApplication::applicationPid());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        if (parser.isSet(gtkOption))
            setText(c, w, atom(c, "_GTK_APPLICATION_ID"), utf8, parser.value(gtkOption).toUtf8());
        if (parser.isSet(kdeOption))
            setText(c, w, atom(c, "_KDE_NET_WM_DESKTOP_FILE"), utf8, parser.value(kdeOption).toUtf8());
        xcb_map_window(c, w);
        // Printed before "ready"; TestWindowClient collects these ids.
        std::printf("window %u\n", w);
    }
    // Sends every request before "ready" is announced.
    xcb_flush(c);

    ApplicationObject applicationObject;
    if (parser.isSet(busOption)) {
        const QString name = parser.value(busOption);
        // The object path follows the bus name, so "a.b-c" becomes "/a/b_c".
        QString path = '/' + name;
        path.replace('.', '/').replace('-', '_');
        QDBusConnection bus = QDBusConnection::sessionBus();
        // A failure exits with 3 before "ready", which TestWindowClient::start reads as failure.
        if (!bus.registerObject(path, &applicationObject, QDBusConnection::ExportScriptableSlots) || !bus.registerService(name)) {
            std::fprintf(stderr, "pw_test_window: could not serve %s\n", qPrintable(name));
            return 3;
        }
    }
    std::printf("ready\n");
    // Flushed because stdout is a pipe here and would otherwise stay buffered.
    std::fflush(stdout);

    QSocketNotifier notifier(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [c] {
        // Events are only drained; what matters is a broken connection, which ends the program
        // when the display goes away.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
        if (xcb_connection_has_error(c))
            QCoreApplication::exit(0);
    });
    // The lifetime is given in seconds and the timer takes milliseconds.
    QTimer::singleShot(parser.value(lifetimeOption).toInt() * 1000, &app, [] { QCoreApplication::exit(0); });
    const int code = QCoreApplication::exec();
    // Disconnecting after the loop ends destroys the windows.
    xcb_disconnect(c);
    return code;
}

#include "TestWindow.moc"
