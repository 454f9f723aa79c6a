// Asks the Secret Service key provider for a key, in a process whose environment the test
// chose (a bus without a Secret Service, or no bus at all).
//   secret_probe SERVICE ACCOUNT   prints "ok N" (N = key length) or "error CODE MESSAGE"
#include "platform/secret/SecretServiceKeyProvider.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SERVICE ACCOUNT\n", argv[0]);
        return 2;
    }
    pw::SecretServiceKeyProvider provider(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]));
    auto key = provider.loadOrCreateKey();
    if (key.ok()) {
        std::printf("ok %d\n", static_cast<int>(key.value().size()));
        return 0;
    }
    std::printf("error %d %s\n", key.error().code, key.error().message.toUtf8().constData());
    return 1;
}
