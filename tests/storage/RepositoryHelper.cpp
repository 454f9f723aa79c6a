// A child process for the repository tests: it writes records in a loop until it is killed,
// or tries to write into a folder it cannot write to. It seals with a key given in hex.
//
//   repository_helper churn ROOT KEYHEX          saves records and screenshots forever, one
//                                                file at a time; prints "ready" after the
//                                                first round
//   repository_helper churn-batch ROOT KEYHEX    the same, every round in one batch
//   repository_helper save-readonly ROOT KEYHEX  makes ROOT unwritable for itself, then tries
//                                                to save one record, one screenshot and a
//                                                batch of both; prints one line per attempt;
//                                                exit 77 when the folder could not be made
//                                                unwritable
#include "RepositoryHelperShared.h"

#include "storage/FileThreadRepository.h"
#include "support/InMemoryKeyProvider.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace pw;
namespace helper = pw::test::helper;

void printResult(const char* what, const VoidResult& result)
{
    if (result.ok())
        std::printf("%s ok\n", what);
    else
        std::printf("%s error %d %d %s\n", what, static_cast<int>(result.error().domain), result.error().code,
                    result.error().message.toUtf8().constData());
    std::fflush(stdout);
}

std::unique_ptr<FileThreadRepository> open(const QString& root, const QByteArray& key)
{
    auto created = FileThreadRepository::create(root, EncryptionService(std::make_shared<test::InMemoryKeyProvider>(key)));
    if (!created) {
        std::fprintf(stderr, "cannot open repository: %s\n", created.error().message.toUtf8().constData());
        std::exit(3);
    }
    return std::move(created).value();
}

VoidResult saveOneByOne(FileThreadRepository& repository, int version)
{
    for (int slot = 0; slot < helper::slots; ++slot) {
        if (auto saved = QCoro::waitFor(repository.save(helper::thread(slot, version))); !saved)
            return saved;
        if (auto shot = QCoro::waitFor(repository.saveScreenshot(helper::screenshot(slot, version), helper::slotId(slot))); !shot)
            return shot;
    }
    return {};
}

VoidResult saveInOneBatch(FileThreadRepository& repository, int version)
{
    QList<Thread> threads;
    QMap<QUuid, QByteArray> screenshots;
    for (int slot = 0; slot < helper::slots; ++slot) {
        threads.append(helper::thread(slot, version));
        screenshots.insert(helper::slotId(slot), helper::screenshot(slot, version));
    }
    return QCoro::waitFor(repository.saveAll(threads, screenshots));
}

int churn(const QString& root, const QByteArray& key, bool batches)
{
    auto repository = open(root, key);
    for (int version = 0;; ++version) {
        const auto saved = batches ? saveInOneBatch(*repository, version) : saveOneByOne(*repository, version);
        if (!saved.ok()) {
            printResult("save", saved);
            return 1;
        }
        if (version == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

// Makes `root` read-only for this process only: a read-only bind mount in a private mount
// namespace, or else a user namespace, where the folder's real owner (root) is unmapped and
// only the folder's "other" permission bits apply.
bool makeUnwritable(const QString& root)
{
    const QByteArray path = QFile::encodeName(root);
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount(path.constData(), path.constData(), nullptr, MS_BIND | MS_REC, nullptr) == 0
        && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
        return true;
    return ::unshare(CLONE_NEWUSER) == 0;
}

bool canCreateIn(const QString& folder)
{
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

int saveReadOnly(const QString& root, const QByteArray& key, bool isolated, int isolationError)
{
    if (!isolated) {
        std::printf("no isolation: %s\n", std::strerror(isolationError));
        return 77;
    }
    if (canCreateIn(root + QStringLiteral("/Threads")) || canCreateIn(root + QStringLiteral("/Screenshots"))) {
        std::puts("no isolation: the folders are still writable");
        return 77;
    }
    auto repository = open(root, key);
    printResult("save", QCoro::waitFor(repository->save(helper::thread(0, 1))));
    printResult("screenshot", QCoro::waitFor(repository->saveScreenshot(helper::screenshot(0, 1), helper::slotId(0))));
    printResult("batch", saveInOneBatch(*repository, 1));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s churn|churn-batch|save-readonly ROOT KEYHEX\n", argv[0]);
        return 2;
    }
    const QByteArray command(argv[1]);
    const QString root = QFile::decodeName(argv[2]);
    const QByteArray key = QByteArray::fromHex(argv[3]);
    if (command == "save-readonly") {
        // Namespaces must be entered while the process has one thread, before Qt starts any.
        const bool isolated = makeUnwritable(root);
        const int isolationError = errno;
        QCoreApplication app(argc, argv);
        return saveReadOnly(root, key, isolated, isolationError);
    }
    QCoreApplication app(argc, argv);
    if (command == "churn" || command == "churn-batch")
        return churn(root, key, command == "churn-batch");
    return 2;
}
