// Fills the program's data folder with threads, sealed with the program's device key in the
// Secret Service, as if the program had written them. For the benchmarks and the screenshot
// command, inside a private session only (it writes to $XDG_DATA_HOME and the session's
// keyring).
//
//   pocketwisp_seed_threads --demo        a handful of threads of every status, one screenshot
//   pocketwisp_seed_threads --count N     N threads of the benchmarks' usual size

#include "Seeding.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // The demo screenshot is drawn with text, which needs fonts but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Seeds the program's data folder with threads."));
    parser.addHelpOption();
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("A handful of threads of every status."));
    const QCommandLineOption countOption(QStringLiteral("count"), QStringLiteral("N sample threads."), QStringLiteral("N"));
    parser.addOptions({demoOption, countOption});
    parser.process(app);
    if (parser.isSet(demoOption) == parser.isSet(countOption)) {
        std::fprintf(stderr, "pocketwisp_seed_threads: give either --demo or --count N\n");
        return 2;
    }
    pw::bench::SeedSet set = parser.isSet(demoOption) ? pw::bench::demoSet()
                                                      : pw::bench::sampleSet(parser.value(countOption).toInt());
    const auto count = set.threads.size();
    if (const auto written = pw::bench::seedProgramStore(std::move(set)); !written) {
        std::fprintf(stderr, "pocketwisp_seed_threads: %s\n", qPrintable(written.error().message));
        return 1;
    }
    std::printf("%lld threads written\n", static_cast<long long>(count));
    return 0;
}
