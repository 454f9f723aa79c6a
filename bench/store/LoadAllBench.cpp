// Time to read every record of the store: FileThreadRepository::loadAll with the device key
// in the real Secret Service keyring and in memory, next to the bare work it cannot avoid
// (list, read, AES-GCM open, JSON decode) with the key already in hand.
//
// The keyring runs only when POCKETWISP_BENCH_KEYRING=1, which bench/run.sh sets inside the
// private headless session it starts: never against the user's own keyring.

#include "BenchData.h"

#include "backup/SealedBox.h"
#include "model/ThreadJson.h"
#include "platform/secret/SecretServiceKeyProvider.h"
#include "storage/EncryptionService.h"
#include "storage/FileThreadRepository.h"
#include "support/InMemoryKeyProvider.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace pw;

namespace {

const QString keyringService = QStringLiteral("org.pocketwisp.Pocketwisp.bench");
const QString keyringAccount = QStringLiteral("device-key");

bool keyringEnabled()
{
    return qEnvironmentVariable("POCKETWISP_BENCH_KEYRING") == QLatin1String("1");
}

// Every data set is sealed with this key, so each kind of key provider can open it.
QByteArray& deviceKey()
{
    static QByteArray key;
    return key;
}

std::shared_ptr<SecretServiceKeyProvider> keyringProvider()
{
    static auto provider = std::make_shared<SecretServiceKeyProvider>(keyringService, keyringAccount);
    return provider;
}

std::unique_ptr<FileThreadRepository> repositoryOn(const QString& root, std::shared_ptr<KeyProviding> keys)
{
    auto created = FileThreadRepository::create(root, EncryptionService(std::move(keys)));
    if (!created)
        qFatal("cannot create the repository: %s", qPrintable(created.error().message));
    return std::move(created).value();
}

struct DataSet {
    QTemporaryDir folder;
    int count = 0;
};

// Written once per size through the repository itself, as the program writes records.
const DataSet& dataSet(int count)
{
    static std::map<int, std::unique_ptr<DataSet>> sets;
    auto& set = sets[count];
    if (!set) {
        set = std::make_unique<DataSet>();
        set->count = count;
        auto repository = repositoryOn(set->folder.path(), std::make_shared<test::InMemoryKeyProvider>(deviceKey()));
        for (int i = 0; i < count; ++i) {
            if (!QCoro::waitFor(repository->save(bench::sampleThread(i))))
                qFatal("cannot write record %d", i);
        }
    }
    return *set;
}

// The floor: what any loader must do, with the key already in hand.
QList<Thread> loadBare(const QString& root, const BackupKey& key)
{
    const QString folder = root + QStringLiteral("/Threads");
    QList<Thread> threads;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.thread")}, QDir::Files)) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        auto plain = sealedbox::open(key, file.readAll());
        if (!plain)
            continue;
        auto thread = ThreadJson::fromJson(*plain);
        if (thread)
            threads.append(std::move(thread).value());
    }
    std::stable_sort(threads.begin(), threads.end(), [](const Thread& a, const Thread& b) { return a.updatedAt > b.updatedAt; });
    return threads;
}

void checkCount(benchmark::State& state, qsizetype loaded, int expected)
{
    if (loaded != expected)
        state.SkipWithError("wrong number of records loaded");
}

void loadFloor(benchmark::State& state)
{
    const DataSet& set = dataSet(int(state.range(0)));
    BackupKey key;
    std::copy_n(reinterpret_cast<const unsigned char*>(deviceKey().constData()), BackupKey::size, key.data());
    for (auto _ : state) {
        auto threads = loadBare(set.folder.path(), key);
        checkCount(state, threads.size(), set.count);
        benchmark::DoNotOptimize(threads);
    }
    state.SetItemsProcessed(state.iterations() * set.count);
}

void loadThrough(benchmark::State& state, std::shared_ptr<KeyProviding> keys)
{
    const DataSet& set = dataSet(int(state.range(0)));
    auto repository = repositoryOn(set.folder.path(), std::move(keys));
    for (auto _ : state) {
        auto threads = QCoro::waitFor(repository->loadAll());
        if (!threads) {
            state.SkipWithError("loadAll failed");
            break;
        }
        checkCount(state, threads->size(), set.count);
    }
    state.SetItemsProcessed(state.iterations() * set.count);
}

void loadInMemory(benchmark::State& state)
{
    loadThrough(state, std::make_shared<test::InMemoryKeyProvider>(deviceKey()));
}

void loadKeyring(benchmark::State& state)
{
    loadThrough(state, keyringProvider());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    if (keyringEnabled()) {
        auto key = keyringProvider()->loadOrCreateKey();
        if (!key)
            qFatal("the keyring gave no key: %s", qPrintable(key.error().message));
        deviceKey() = *key;
    } else {
        deviceKey() = bench::randomBytes(32, 7);
    }

    for (int count : {1'000, 10'000}) {
        auto configure = [](benchmark::internal::Benchmark* b, int n) {
            b->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
        };
        configure(benchmark::RegisterBenchmark("LoadAll/floor", loadFloor), count);
        configure(benchmark::RegisterBenchmark("LoadAll/inMemoryKey", loadInMemory), count);
        if (keyringEnabled())
            configure(benchmark::RegisterBenchmark("LoadAll/secretServiceKeyring", loadKeyring), count);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (keyringEnabled())
        (void)keyringProvider()->deleteKey();
    return 0;
}
