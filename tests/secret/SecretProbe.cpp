// Runs the Secret Service key provider in a process whose environment the test chose (a bus
// without a Secret Service, no bus at all, a keyring of the test's own).
//   secret_probe SERVICE ACCOUNT          one loadOrCreateKey; prints "ok N" (N = key length)
//                                         or "error CODE MESSAGE"
//   secret_probe SERVICE ACCOUNT --serve  one provider for many calls: reads "load" or
//                                         "delete" lines, answers each with "ok [HEX]" or
//                                         "error CODE MESSAGE"
#include "platform/secret/SecretServiceKeyProvider.h"

#include <QString>

#include <cstdio>
#include <cstring>

namespace {

void printError(const pw::Error& error)
{
    std::printf("error %d %s\n", error.code, error.message.toUtf8().constData());
}

int serve(pw::SecretServiceKeyProvider& provider)
{
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strcmp(line, "load\n") == 0) {
            auto key = provider.loadOrCreateKey();
            if (key.ok())
                std::printf("ok %s\n", key.value().toHex().constData());
            else
                printError(key.error());
        } else if (std::strcmp(line, "delete\n") == 0) {
            auto deleted = provider.deleteKey();
            if (deleted.ok())
                std::printf("ok\n");
            else
                printError(deleted.error());
        } else {
            std::printf("error 0 unknown command\n");
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool serving = argc == 4 && std::strcmp(argv[3], "--serve") == 0;
    if (argc != 3 && !serving) {
        std::fprintf(stderr, "usage: %s SERVICE ACCOUNT [--serve]\n", argv[0]);
        return 2;
    }
    pw::SecretServiceKeyProvider provider(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]));
    if (serving)
        return serve(provider);
    auto key = provider.loadOrCreateKey();
    if (key.ok()) {
        std::printf("ok %d\n", static_cast<int>(key.value().size()));
        return 0;
    }
    printError(key.error());
    return 1;
}
