// Time to read every record of the store: FileThreadRepository::loadAll with the device key
// in the real Secret Service keyring and in memory, next to the bare work it cannot avoid
// (list, read, AES-GCM open, JSON decode) with the key already in hand.
//
// The keyring runs only when POCKETWISP_BENCH_KEYRING=1, which bench/run.sh sets inside the
// private headless session it starts: never against the user's own keyring.

#include "BenchData.h"

#include "model/ThreadJson.h"
#include "platform/secret/SecretServiceKeyProvider.h"
#include "storage/EncryptionService.h"
#include "storage/FileThreadRepository.h"
#include "storage/SealedBox.h"
#include "support/InMemoryKeyProvider.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <algorithm>
#include <filesystem>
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

// The floor: what any loader must do, with the key already in hand: list the folder without
// looking at attributes, read each file, open it in place, decode the JSON, sort.
QList<Thread> loadBare(const QString& root, const AesKey& key)
{
    const std::filesystem::path folder = QFile::encodeName(root + QStringLiteral("/Threads")).toStdString();
    QList<Thread> threads;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".thread")
            continue;
        QFile file(QFile::decodeName(QByteArray::fromStdString(entry.path().native())));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray box = file.readAll();
        if (!sealedbox::openInPlace(key, box))
            continue;
        auto thread = ThreadJson::fromJson(box);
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
    AesKey key;
    std::copy_n(reinterpret_cast<const unsigned char*>(deviceKey().constData()), AesKey::size, key.data());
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

// One key fetch alone: loadAll makes one per record.
void fetchKey(benchmark::State& state)
{
    auto provider = keyringProvider();
    for (auto _ : state) {
        if (!provider->loadOrCreateKey()) {
            state.SkipWithError("no key");
            break;
        }
    }
}

// A lookup from scratch: the item's D-Bus path searched and its secret read, two calls to the
// keyring. For comparison with the provider, which searches once and then reads the secret by
// the remembered path in one call.
void fetchKeyByPath(benchmark::State& state)
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        state.SkipWithError("no Secret Service");
        g_clear_error(&error);
        return;
    }
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    const QByteArray serviceName = keyringService.toUtf8();
    const QByteArray accountName = keyringAccount.toUtf8();
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(serviceName.constData()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(accountName.constData()));
    for (auto _ : state) {
        gchar** unlocked = nullptr;
        gchar** locked = nullptr;
        SecretValue* value = nullptr;
        if (secret_service_search_for_dbus_paths_sync(service, nullptr, attributes, nullptr, &unlocked, &locked, &error)
            && unlocked && unlocked[0])
            value = secret_service_get_secret_for_dbus_path_sync(service, unlocked[0], nullptr, &error);
        g_strfreev(unlocked);
        g_strfreev(locked);
        if (!value) {
            state.SkipWithError("no key");
            g_clear_error(&error);
            break;
        }
        gsize length = 0;
        benchmark::DoNotOptimize(secret_value_get(value, &length));
        secret_value_unref(value);
    }
    g_hash_table_unref(attributes);
    g_object_unref(service);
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
    if (keyringEnabled())
    {
        benchmark::RegisterBenchmark("KeyFetch/secretServiceKeyProvider", fetchKey)->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark("KeyFetch/pathSearchThenSecret", fetchKeyByPath)->Unit(benchmark::kMicrosecond)->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (keyringEnabled())
        (void)keyringProvider()->deleteKey();
    return 0;
}
