// Export and import of a large store through AppState with the real BackupService
// (150,000 iterations): 1,000 threads, 50 of them with a 2 MB screenshot. Each figure comes
// from a fresh process, so that its peak resident memory (ru_maxrss) belongs to that one
// operation. Next to them: the key derivation alone, the service's encrypt/decrypt alone, and
// the floor of the payload work (JSON encode + AES-GCM seal; AES-GCM open + JSON decode),
// done with the same coders and no avoidable copy. The floor leaves out the envelope's Base64
// of the sealed payload, the store's reading or writing of screenshots and records, and the
// file itself: the gap between a flow and PBKDF2 + floor is what those cost.
//
//   pocketwisp_bench_backup [runs]     prints the table (runs per measurement, default 3)

#include "BenchData.h"

#include "backup/BackupEnvelope.h"
#include "backup/BackupKey.h"
#include "backup/BackupService.h"
#include "backup/Base64Text.h"
#include "model/AppState.h"
#include "model/ThreadJson.h"
#include "storage/EncryptionService.h"
#include "storage/FileThreadRepository.h"
#include "storage/SealedBox.h"
#include "support/InMemoryKeyProvider.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace pw;
using Clock = std::chrono::steady_clock;

namespace {

// threadCount / screenshotCount = 20, so buildStore gives threads 0, 20, ..., 980 a screenshot: 50
// in all.
constexpr int threadCount = 1'000;
constexpr int screenshotCount = 50;
// 2,097,152 bytes per screenshot.
constexpr qsizetype screenshotSize = 2 * 1024 * 1024;
// The same password in every process, so one child can open the file another wrote.
const QString password = QStringLiteral("a long enough backup password");

// --- Measurements, each run in its own process. They print "name=value" lines.

void report(const char* name, double value)
{
    // Flushed at once, so lines printed before a qFatal abort still reach the driver.
    std::printf("%s=%.3f\n", name, value);
    std::fflush(stdout);
}

QByteArray deviceKey()
{
    // Set by drive before any child starts and inherited by each child, so every repository in
    // every process opens the same store.
    return QByteArray::fromHex(qgetenv("POCKETWISP_BENCH_DEVICE_KEY"));
}

std::shared_ptr<FileThreadRepository> repositoryOn(const QString& root)
{
    // Each call builds a new key provider from the same environment key.
    auto created = FileThreadRepository::create(root, EncryptionService(std::make_shared<test::InMemoryKeyProvider>(deviceKey())));
    if (!created)
        qFatal("cannot create the repository: %s", qPrintable(created.error().message));
    return std::shared_ptr<FileThreadRepository>(std::move(created).value());
}

class NoScreenshots final : public ScreenshotCapturing {
public:
    // Capture always fails, so nothing in a timed flow tries to take a screenshot.
    QCoro::Task<Result<CapturedScreenshot>> captureActiveDisplay(std::optional<std::int32_t>) override
    {
        co_return Error{ErrorDomain::Screenshot, 1, QStringLiteral("not in a benchmark")};
    }
};

class NoReminders final : public ReminderScheduling {
public:
    // Reminders are refused or ignored, so the flows never wait on the desktop.
    QCoro::Task<Result<bool>> requestAuthorization() override { co_return false; }
    QCoro::Task<VoidResult> schedule(Thread) override { co_return VoidResult{}; }
    QCoro::Task<> cancel(QString) override { co_return; }
    QCoro::Task<> removeAll() override { co_return; }
};

std::unique_ptr<AppState> storeOn(const QString& root)
{
    AppStateOptions options;
    // The real BackupService at the application's iteration count, so the flows pay the full key
    // derivation.
    options.backupSealing = std::make_shared<BackupService>(BackupService::applicationIterations);
    auto store = std::make_unique<AppState>(repositoryOn(root), std::make_shared<NoScreenshots>(),
                                            std::make_shared<NoReminders>(), options);
    // Loaded before returning, so the timed export or import starts from a store already in
    // memory.
    QCoro::waitFor(store->load());
    return store;
}

// The store's content as an export gathers it, read outside any timing.
BackupContent contentOf(const QString& root)
{
    // Read before any clock starts. value() and the screenshot dereference assume every read
    // succeeds.
    auto repository = repositoryOn(root);
    BackupContent content;
    content.createdAt = Instant::now();
    content.threads = QCoro::waitFor(repository->loadAll()).value();
    for (const Thread& t : content.threads) {
        if (t.screenshotID)
            content.screenshots.insert(*t.screenshotID, QCoro::waitFor(repository->loadScreenshot(*t.screenshotID))->value());
    }
    return content;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

int measureExport(const QString& root, const QString& out)
{
    auto store = storeOn(root);
    // The peak reported below is the process's highest so far, and it includes this load. That is
    // why each figure runs in a fresh process.
    report("rss_before_mib", bench::residentMiB());
    const auto start = Clock::now();
    auto done = QCoro::waitFor(store->exportBackup(password, out));
    report("ms", bench::millisecondsSince(start));
    report("peak_mib", bench::peakResidentMiB());
    // The figures are printed before the failure check, but the driver drops them, because qFatal
    // ends the child abnormally.
    if (!done)
        qFatal("export failed: %s", qPrintable(done.error().message));
    report("file_mib", double(QFileInfo(out).size()) / 1048576.0);
    return 0;
}

// Imported into a new empty store. Success also needs exactly threadCount threads afterwards.
int measureImport(const QString& file)
{
    QTemporaryDir empty;
    auto store = storeOn(empty.path());
    report("rss_before_mib", bench::residentMiB());
    const auto start = Clock::now();
    auto done = QCoro::waitFor(store->importBackup(password, file));
    report("ms", bench::millisecondsSince(start));
    report("peak_mib", bench::peakResidentMiB());
    if (!done || store->threads().size() != threadCount)
        qFatal("import failed: %s", done ? "wrong count" : qPrintable(done.error().message));
    return 0;
}

// The store's own share of an export: reading the screenshots through the repository, then
// writing a file of the backup's size atomically, as the flow does.
int measureExportStorage(const QString& root, const QString& out)
{
    // The records are listed before the clock starts; only the screenshot reads are timed.
    auto repository = repositoryOn(root);
    const QList<Thread> threads = QCoro::waitFor(repository->loadAll()).value();
    auto start = Clock::now();
    qsizetype total = 0;
    for (const Thread& t : threads) {
        if (t.screenshotID)
            total += QCoro::waitFor(repository->loadScreenshot(*t.screenshotID))->value().size();
    }
    report("screenshots_ms", bench::millisecondsSince(start));
    // The screenshots' total grown by the Base64 ratio, then by a further 34%. Example: 50 x
    // 2,097,152 = 104,857,600; /3*4 = 139,810,132; *134/100 = 187,345,576 bytes, about 179 MiB.
    const QByteArray file(total / 3 * 4 * 134 / 100, 'x');   // about the size of the backup file
    start = Clock::now();
    QSaveFile target(out + QStringLiteral(".io"));
    const bool written = target.open(QIODevice::WriteOnly) && target.write(file) == file.size() && target.commit();
    report("write_ms", bench::millisecondsSince(start));
    // repeated sorts runs by "ms", so every measurement must print it; 0 makes every run tie, and
    // the first run's figures are kept.
    report("ms", 0);
    QFile::remove(out + QStringLiteral(".io"));
    return written ? 0 : 1;
}

// The store's own share of an import: every screenshot and record written through a fresh
// repository, then the reload.
int measureImportStorage(const QString& path)
{
    // Decrypted outside the timing. The result is used without a check.
    auto content = BackupService(BackupService::applicationIterations).decrypt(readFile(path), password);
    QTemporaryDir empty;
    auto repository = repositoryOn(empty.path());
    auto start = Clock::now();
    for (auto it = content->screenshots.cbegin(); it != content->screenshots.cend(); ++it) {
        // Screenshots are written before the records that refer to them.
        if (!QCoro::waitFor(repository->saveScreenshot(*it, it.key())))
            return 1;
    }
    report("screenshots_ms", bench::millisecondsSince(start));
    start = Clock::now();
    for (const Thread& t : content->threads) {
        if (!QCoro::waitFor(repository->save(t)))
            return 1;
    }
    report("records_ms", bench::millisecondsSince(start));
    start = Clock::now();
    const auto reloaded = QCoro::waitFor(repository->loadAll());
    report("reload_ms", bench::millisecondsSince(start));
    report("ms", 0);
    // Succeeds only if the reload returns all threadCount records.
    return reloaded && reloaded->size() == threadCount ? 0 : 1;
}

int measureKeyDerivation()
{
    // Times only the derivation, with a fixed 16-byte salt and the application's iteration count.
    const auto start = Clock::now();
    auto key = deriveBackupKey(password, QByteArray(16, 's'), BackupService::applicationIterations);
    report("ms", bench::millisecondsSince(start));
    return key ? 0 : 1;
}

// Also leaves the file the import measurements read.
int measureServiceEncrypt(const QString& root, const QString& out)
{
    // Every run overwrites the same file. drive runs this before each measurement that reads the
    // file.
    const BackupContent content = contentOf(root);
    report("rss_before_mib", bench::residentMiB());
    const auto start = Clock::now();
    auto file = BackupService(BackupService::applicationIterations).encrypt(content, password);
    report("ms", bench::millisecondsSince(start));
    report("peak_mib", bench::peakResidentMiB());
    if (!file)
        return 1;
    QFile target(out);
    // Written with a plain QFile rather than atomically.
    return target.open(QIODevice::WriteOnly) && target.write(*file) == file->size() ? 0 : 1;
}

int measureServiceDecrypt(const QString& path)
{
    const QByteArray file = readFile(path);
    report("rss_before_mib", bench::residentMiB());
    const auto start = Clock::now();
    // The file is read before the clock starts, so only decryption and decoding are timed.
    auto content = BackupService(BackupService::applicationIterations).decrypt(file, password);
    report("ms", bench::millisecondsSince(start));
    report("peak_mib", bench::peakResidentMiB());
    return content && content->threads.size() == threadCount ? 0 : 1;
}

// The floor for export, with the fastest coders at hand and no copy that can be avoided:
// every thread's JSON, the screenshots' Base64 into one buffer, one AES-GCM seal in place.
int measureFloorExport(const QString& root)
{
    // The space for the JSON and every Base64 screenshot is reserved up front: 128 bytes for the
    // wrapper, plus 42 per entry for its id text and quotes. Appends then never reallocate while
    // the clock runs.
    const BackupContent content = contentOf(root);
    // No key is derived here; PBKDF2 is measured on its own, and drive adds it to the floor.
    BackupKey key;
    const auto start = Clock::now();
    QByteArray threads;
    for (const Thread& t : content.threads)
        threads += ThreadJson::toJson(t) + ',';
    qsizetype size = threads.size() + 128;
    for (const QByteArray& image : content.screenshots)
        size += 42 + base64::encodedLength(image.size());
    QByteArray box;
    box.reserve(size + sealedbox::nonceSize + sealedbox::tagSize);
    // Room for the nonce at the front, which sealInPlace works on together with the payload after
    // it.
    box.append(sealedbox::nonceSize, '\0');
    box += "{\"version\":1,\"createdAt\":0,\"threads\":[" + threads + "],\"screenshots\":[";
    for (auto it = content.screenshots.cbegin(); it != content.screenshots.cend(); ++it) {
        // Screenshots go into one flat array as id, Base64, id, Base64, ...; measureFloorImport
        // reads it back in pairs.
        box += '"' + uuidText(it.key()).toLatin1() + "\",\"";
        base64::append(box, *it);
        box += "\",";
    }
    box += "]}";
    // The plaintext size without the nonce, taken before sealing; drive uses it for the
    // peak-memory ratio.
    const qsizetype payloadSize = box.size() - sealedbox::nonceSize;
    const bool sealed = sealedbox::sealInPlace(key, box).ok();
    report("ms", bench::millisecondsSince(start));
    report("payload_mib", double(payloadSize) / 1048576.0);
    return sealed ? 0 : 1;
}

// The floor for import: one AES-GCM open in place, Qt's JSON parse, every thread decoded and
// every screenshot's Base64 read with the fastest coder at hand.
int measureFloorImport(const QString& path)
{
    // Envelope decoding and key derivation happen before the clock, using the envelope's own salt
    // and iterations.
    auto envelope = decodeBackupEnvelope(readFile(path));
    auto key = deriveBackupKey(password, envelope->salt, envelope->iterations);
    QByteArray box = std::move(envelope->ciphertext);
    const auto start = Clock::now();
    if (!sealedbox::openInPlace(*key, box))
        return 1;
    const QJsonObject payload = QJsonDocument::fromJson(box).object();
    // The decrypted bytes are dropped once parsed, so they do not stay alive next to the decoded
    // objects.
    box = QByteArray();
    QList<Thread> threads;
    for (const QJsonValue& value : payload.value(QStringLiteral("threads")).toArray())
        threads.append(ThreadJson::decodeThread(value).value());
    QMap<QUuid, QByteArray> screenshots;
    const QJsonArray entries = payload.value(QStringLiteral("screenshots")).toArray();
    // Steps in id/data pairs; a trailing id without data is ignored.
    for (qsizetype i = 0; i + 1 < entries.size(); i += 2)
        screenshots.insert(QUuid::fromString(entries.at(i).toString()), *base64::decode(entries.at(i + 1).toString().toLatin1()));
    report("ms", bench::millisecondsSince(start));
    // Succeeds only if threadCount threads and screenshotCount screenshots came back.
    return threads.size() == threadCount && screenshots.size() == screenshotCount ? 0 : 1;
}

int runMeasurement(const QStringList& args)
{
    // The first argument names the measurement and the rest are paths. An unknown name stops the
    // child.
    const QString& what = args.at(0);
    if (what == u"export")
        return measureExport(args.at(1), args.at(2));
    if (what == u"import")
        return measureImport(args.at(1));
    if (what == u"export-storage")
        return measureExportStorage(args.at(1), args.at(2));
    if (what == u"import-storage")
        return measureImportStorage(args.at(1));
    if (what == u"pbkdf2")
        return measureKeyDerivation();
    if (what == u"encrypt")
        return measureServiceEncrypt(args.at(1), args.at(2));
    if (what == u"decrypt")
        return measureServiceDecrypt(args.at(1));
    if (what == u"floor-export")
        return measureFloorExport(args.at(1));
    if (what == u"floor-import")
        return measureFloorImport(args.at(1));
    qFatal("unknown measurement %s", qPrintable(what));
}

// --- The driver: builds the store once, runs each measurement in fresh processes.

using Figures = std::map<QString, double>;

std::optional<Figures> runChild(const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The same executable, started again with --measure. Its stderr passes straight through, and
    // its stdout is kept for parsing.
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--measure")} + args);
    // No timeout. A crash or a nonzero exit (including qFatal) counts as failure.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "measurement \"%s\" failed (%s, exit code %d)\n", qPrintable(args.join(u' ')),
                     child.exitStatus() == QProcess::NormalExit ? "exited" : "crashed", child.exitCode());
        return std::nullopt;
    }
    Figures figures;
    // Only lines with exactly one '=' are kept; a later line with the same name overwrites an
    // earlier one.
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const auto parts = line.split('=');
        if (parts.size() == 2)
            figures[QString::fromLatin1(parts[0])] = parts[1].toDouble();
    }
    return figures;
}

// Median time and the largest peak over `runs` fresh processes; nothing if one failed.
std::optional<Figures> repeated(int runs, const QStringList& args)
{
    // Any failed run discards the whole figure.
    std::vector<Figures> all;
    for (int i = 0; i < runs; ++i) {
        auto figures = runChild(args);
        if (!figures)
            return std::nullopt;
        all.push_back(*figures);
    }
    // After sorting by time, the middle run's figures are kept. For three runs of 900, 800 and
    // 1000 ms, that is the 900 ms run. An even count takes the upper middle.
    std::sort(all.begin(), all.end(), [](const Figures& a, const Figures& b) { return a.at("ms") < b.at("ms"); });
    Figures result = all[all.size() / 2];
    // Only peak_mib is taken from every run, as the largest; all other figures belong to the
    // median run.
    for (const Figures& f : all) {
        if (f.count("peak_mib"))
            result["peak_mib"] = std::max(result["peak_mib"], f.at("peak_mib"));
    }
    return result;
}

void buildStore(const QString& root)
{
    auto repository = repositoryOn(root);
    for (int i = 0; i < threadCount; ++i) {
        std::optional<QUuid> shot;
        // i % 20 == 0 for 50 of the 1,000 threads. Each image is pseudo-random bytes seeded by i +
        // 1, so every screenshot differs.
        if (i % (threadCount / screenshotCount) == 0) {
            shot = QUuid::createUuid();
            const QByteArray image = bench::randomBytes(screenshotSize, quint32(i + 1));
            // The screenshot is saved before its record, so no stored record ever points at an
            // image that is not there.
            if (!QCoro::waitFor(repository->saveScreenshot(image, *shot)))
                qFatal("cannot write screenshot %d", i);
        }
        if (!QCoro::waitFor(repository->save(bench::sampleThread(i, shot))))
            qFatal("cannot write record %d", i);
    }
}

int drive(int runs)
{
    QTemporaryDir work;
    // Setting POCKETWISP_BENCH_KEEP keeps the folder, store and files after the run.
    work.setAutoRemove(qEnvironmentVariableIsEmpty("POCKETWISP_BENCH_KEEP"));
    // Put into the environment before buildStore and before any child, so all of them open the
    // store with one key.
    qputenv("POCKETWISP_BENCH_DEVICE_KEY", bench::randomBytes(32, 11).toHex());
    const QString store = work.filePath(QStringLiteral("store"));
    const QString file = work.filePath(QStringLiteral("store.pocketwispbackup"));
    std::printf("Building a store of %d threads with %d screenshots of %lld bytes...\n", threadCount, screenshotCount,
                static_cast<long long>(screenshotSize));
    std::fflush(stdout);
    // Built once, in the driver, outside any timing.
    buildStore(store);

    const QString exportedFile = work.filePath(QStringLiteral("exported.pocketwispbackup"));
    // Order matters: "encrypt" writes `file` before the floor-import, decrypt, import and
    // import-storage measurements read it. The export flow writes its own exportedFile, which
    // export-storage then uses as the base of its ".io" target.
    const auto pbkdf2 = repeated(runs, {QStringLiteral("pbkdf2")});
    const auto floorExport = repeated(runs, {QStringLiteral("floor-export"), store});
    const auto encrypt = repeated(runs, {QStringLiteral("encrypt"), store, file});
    const auto exported = repeated(runs, {QStringLiteral("export"), store, exportedFile});
    const auto floorImport = repeated(runs, {QStringLiteral("floor-import"), file});
    const auto decrypt = repeated(runs, {QStringLiteral("decrypt"), file});
    const auto imported = repeated(runs, {QStringLiteral("import"), file});
    const auto exportStorage = repeated(runs, {QStringLiteral("export-storage"), store, exportedFile});
    const auto importStorage = repeated(runs, {QStringLiteral("import-storage"), file});
    // Only these three are needed for the table's arithmetic; any other failure shows as "failed"
    // in its row.
    if (!pbkdf2 || !floorExport || !floorImport)
        return 1;

    const double payload = floorExport->at("payload_mib");
    std::printf("\nruns per figure: %d fresh processes (time: median; memory: largest peak)\n", runs);
    std::printf("payload JSON: %.1f MiB, backup file: %.1f MiB\n\n", payload,
                double(QFileInfo(file).size()) / 1048576.0);
    std::printf("%-34s %10s %12s %12s\n", "measurement", "ms", "rss before", "peak MiB");
    // Missing figures print as 0; the pbkdf2 row reports only "ms".
    auto row = [](const char* name, const std::optional<Figures>& f) {
        if (!f) {
            std::printf("%-34s %10s\n", name, "failed");
            return;
        }
        auto get = [&](const char* key) { return f->count(key) ? f->at(key) : 0.0; };
        std::printf("%-34s %10.0f %12.0f %12.0f\n", name, get("ms"), get("rss_before_mib"), get("peak_mib"));
    };
    row("PBKDF2-HMAC-SHA256, 150,000", pbkdf2);
    row("floor: JSON encode + AES-GCM seal", floorExport);
    row("floor: AES-GCM open + JSON decode", floorImport);
    row("BackupService::encrypt", encrypt);
    row("BackupService::decrypt", decrypt);
    row("AppState::exportBackup", exported);
    row("AppState::importBackup", imported);

    // A failed or missing part is skipped without a line.
    auto part = [](const char* name, const std::optional<Figures>& f, const char* key) {
        if (f && f->count(key))
            std::printf("  %-40s %8.0f ms\n", name, f->at(key));
    };
    std::printf("\nthe store's share (files, device-key sealing, fsync), each figure of one run:\n");
    part("export: read 50 screenshots", exportStorage, "screenshots_ms");
    part("export: write the backup file atomically", exportStorage, "write_ms");
    part("import: write 50 screenshots", importStorage, "screenshots_ms");
    part("import: write 1,000 records", importStorage, "records_ms");
    part("import: reload every record", importStorage, "reload_ms");

    // The time target adds PBKDF2 to 1.5 times the floor, because the floors derive no key.
    // Example: 200 ms of PBKDF2 and a 400 ms floor give a target of 800 ms. Peak memory must stay
    // under four times the payload.
    auto verdict = [&](const char* name, const std::optional<Figures>& measured, const Figures& floor) {
        const double target = pbkdf2->at("ms") + 1.5 * floor.at("ms");
        if (!measured) {
            std::printf("%s: failed, target PBKDF2 + 1.5 x floor = %.0f ms\n", name, target);
            return;
        }
        std::printf("%s: %.0f ms, target PBKDF2 + 1.5 x floor = %.0f ms: %s; peak %.0f MiB = %.2f x payload (target < 4 x): %s\n",
                    name, measured->at("ms"), target, measured->at("ms") <= target ? "met" : "MISSED",
                    measured->at("peak_mib"), measured->at("peak_mib") / payload,
                    measured->at("peak_mib") < 4 * payload ? "met" : "MISSED");
    };
    std::printf("\n");
    verdict("export", exported, *floorExport);
    verdict("import", imported, *floorImport);
    verdict("BackupService::encrypt alone", encrypt, *floorExport);
    verdict("BackupService::decrypt alone", decrypt, *floorImport);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // A child process: run one measurement and exit with its result.
    if (!args.isEmpty() && args.first() == u"--measure")
        return runMeasurement(args.mid(1));
    // The run count defaults to 3. A non-numeric or smaller value is raised to 1.
    return drive(args.isEmpty() ? 3 : std::max(1, args.first().toInt()));
}
