// Starts like a second copy of the program would: claims the application ID given on the
// command line and prints what came of it.
#include "app/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    pw::SingleInstance instance(QString::fromUtf8(argv[1]));
    QString error;
    switch (instance.claim(&error)) {
    case pw::SingleInstance::Claim::owner: std::puts("owner"); break;
    case pw::SingleInstance::Claim::forwarded: std::puts("forwarded"); break;
    case pw::SingleInstance::Claim::unanswered: std::printf("unanswered %s\n", qPrintable(error)); break;
    case pw::SingleInstance::Claim::alone: std::printf("alone %s\n", qPrintable(error)); break;
    }
    return 0;
}
