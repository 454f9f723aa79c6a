/*
 * Builds sets of threads and screenshots and writes them into the program's store. demoSet
 * assembles seven hand-made threads, one with a screenshot drawn in memory. sampleSet takes
 * `count` threads from sampleThread. seedProgramStore opens the program's FileThreadRepository at
 * its default location, sealed with a key provider for the program's keyring service and account,
 * and blocks until saveAll has written the set. The helpers in the unnamed namespace fill one
 * field group each; a screenshot is linked to its thread only through the thread's screenshotID,
 * which must match the key in SeedSet::screenshots.
 */
#include "Seeding.h"

#include "BenchData.h"

#include "platform/secret/SecretServiceKeyProvider.h"
#include "storage/AppStorageIdentity.h"
#include "storage/EncryptionService.h"
#include "storage/FileThreadRepository.h"

#include <QBuffer>
#include <QCoroTask>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

namespace pw::bench {

namespace {

// Seconds, used as ages passed to `thread`.
constexpr double hour = 3600.0;
constexpr double day = 24 * hour;

// The creation time lies `ageSeconds` in the past, and the update time 42 s after it. Example: 2 *
// hour gives a thread created 7200 s ago and updated 7158 s ago. completedAt or deletedAt is set
// to the update time only for those statuses; other statuses leave both unset.
Thread thread(double ageSeconds, ThreadStatus status, const QString& note)
{
    Thread t;
    t.id = QUuid::createUuid();
    t.createdAt = Instant::now().addingSeconds(-ageSeconds);
    t.updatedAt = t.createdAt.addingSeconds(42.0);
    t.status = status;
    t.note = note;
    if (status == ThreadStatus::completed)
        t.completedAt = t.updatedAt;
    if (status == ThreadStatus::deleted)
        t.deletedAt = t.updatedAt;
    return t;
}

// Every context gets the same process identifier; the window title is left empty unless given.
CapturedContext context(const QString& name, const QString& bundle, std::optional<QString> windowTitle = std::nullopt)
{
    CapturedContext c;
    c.applicationName = name;
    c.bundleIdentifier = bundle;
    c.processIdentifier = 4242;
    c.windowTitle = std::move(windowTitle);
    return c;
}

LinkAttachment link(const QString& title, const QString& url)
{
    return LinkAttachment{QUuid::createUuid(), title, QUrl(url)};
}

FileAttachment file(const QString& name)
{
    // A reference to a file that is not on this machine: the thread shows it, opening it
    // reports it missing.
    return FileAttachment{QUuid::createUuid(), name, QByteArray("/home/demo/Documents/") + name.toUtf8()};
}

// A spreadsheet-like window, drawn rather than grabbed, so the demo needs no display.
QByteArray spreadsheetPicture()
{
    // Painted onto a 1440x900 image with no window system, which is why seeding runs with the
    // offscreen platform.
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(QColor(246, 246, 244));
    QPainter painter(&image);
    painter.fillRect(0, 0, 1440, 44, QColor(58, 64, 78));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QRect(16, 0, 800, 44), Qt::AlignVCenter, QStringLiteral("invoices-march.ods — LibreOffice Calc"));
    painter.setPen(QColor(200, 200, 196));
    // Column lines run every 140 px from x = 60 and row lines every 28 px from y = 84, under the
    // 44 px title bar.
    for (int x = 60; x < 1440; x += 140)
        painter.drawLine(x, 84, x, 900);
    for (int y = 84; y < 900; y += 28)
        painter.drawLine(0, y, 1440, y);
    // Highlights cell row 12: y = 84 + 12 * 28 = 420, the row labelled INV-1052 (1040 + 12).
    painter.fillRect(QRect(60, 84 + 12 * 28, 1400, 28), QColor(255, 214, 102));
    painter.setPen(QColor(60, 60, 60));
    font.setPixelSize(14);
    painter.setFont(font);
    for (int row = 0; row < 28; ++row) {
        for (int col = 0; col < 9; ++col) {
            // A fixed function of row and column in 100..9099, shown divided by 100. Example: row
            // 0, column 1 gives 104729 % 9000 + 100 = 5829, drawn as "58.29".
            const int value = (row * 7919 + col * 104729) % 9000 + 100;
            painter.drawText(QRect(66 + col * 140, 84 + row * 28, 128, 28), Qt::AlignVCenter | Qt::AlignRight,
                             col == 0 ? QStringLiteral("INV-%1").arg(1040 + row) : QString::number(value / 100.0, 'f', 2));
        }
    }
    painter.end();
    // The PNG is encoded into memory, and these bytes are what gets stored as the screenshot.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return png;
}

} // namespace

SeedSet demoSet()
{
    // Four active threads, one completed, one archived and one deleted, each with a different age.
    // Only the first carries a screenshot.
    SeedSet set;

    Thread invoices = thread(2 * hour, ThreadStatus::active,
                             QStringLiteral("Reconciling the March invoices: row 40 does not match the bank export."));
    invoices.nextAction = QStringLiteral("Re-run the bank export for March and compare the totals");
    invoices.project = QStringLiteral("Quarterly report");
    invoices.context = context(QStringLiteral("LibreOffice Calc"), QStringLiteral("libreoffice-calc"),
                               QStringLiteral("invoices-march.ods — LibreOffice Calc"));
    invoices.attachments = {file(QStringLiteral("invoices-march.ods")),
                            link(QStringLiteral("finance.example.org"), QStringLiteral("https://finance.example.org/dashboards/q1"))};
    invoices.screenshotID = QUuid::createUuid();
    // The map key must equal the thread's screenshotID, or the saved thread would point at no
    // image.
    set.screenshots.insert(*invoices.screenshotID, spreadsheetPicture());

    Thread review = thread(5 * hour, ThreadStatus::active,
                           QStringLiteral("Reviewing the sync retry pull request; stopped at the backoff test."));
    review.nextAction = QStringLiteral("Answer Mia's question about jitter");
    review.project = QStringLiteral("Sync engine");
    review.context = context(QStringLiteral("Visual Studio Code"), QStringLiteral("code"));

    Thread offsite = thread(1 * day, ThreadStatus::active,
                            QStringLiteral("Drafting the offsite agenda; waiting for the room list from facilities."));
    offsite.project = QStringLiteral("Team offsite");
    offsite.context = context(QStringLiteral("Thunderbird"), QStringLiteral("org.mozilla.Thunderbird"));
    offsite.attachments = {link(QStringLiteral("wiki.example.org"), QStringLiteral("https://wiki.example.org/offsite-2025"))};

    Thread notes = thread(2 * day, ThreadStatus::active,
                          QStringLiteral("Reading the PostgreSQL 16 release notes on logical replication."));
    notes.context = context(QStringLiteral("Firefox"), QStringLiteral("firefox-esr"));

    Thread contract = thread(3 * day, ThreadStatus::completed, QStringLiteral("Send the signed contract back to legal."));
    contract.context = context(QStringLiteral("Evince"), QStringLiteral("org.gnome.Evince"));

    Thread idea = thread(9 * day, ThreadStatus::archived, QStringLiteral("Idea: a dark mode for the status page."));
    idea.project = QStringLiteral("Status page");

    Thread standup = thread(4 * day, ThreadStatus::deleted, QStringLiteral("Scratch notes from the standup."));

    set.threads = {invoices, review, offsite, notes, contract, idea, standup};
    return set;
}

SeedSet sampleSet(int count)
{
    // A count of zero or less gives an empty set.
    SeedSet set;
    set.threads.reserve(count);
    for (int i = 0; i < count; ++i)
        set.threads.append(sampleThread(i));
    return set;
}

VoidResult seedProgramStore(SeedSet set)
{
    // The key comes from the keyring under the program's own service and account names, so the
    // program can open what is written here.
    auto keys = std::make_shared<SecretServiceKeyProvider>(AppStorageIdentity::keychainService(),
                                                           AppStorageIdentity::keychainAccount());
    // With no root given, the repository uses its default location; a failure to create it is
    // passed back as the error.
    auto repository = FileThreadRepository::create(std::nullopt, EncryptionService(std::move(keys)));
    if (!repository)
        return repository.error();
    // Blocks in a local event loop until saveAll finishes; the threads and screenshots are moved
    // in, not copied.
    return QCoro::waitFor((*repository)->saveAll(std::move(set.threads), std::move(set.screenshots)));
}

} // namespace pw::bench
