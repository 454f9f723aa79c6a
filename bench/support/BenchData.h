/*
 * Helpers for the benchmarks: byte buffers that do not compress, a record of typical size, and
 * timing and memory readings of the running process. randomBytes also fills sampleThread's file
 * attachment; the clock and memory functions stand alone.
 */
#pragma once

#include "model/Thread.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

#include <chrono>
#include <optional>

#include <sys/resource.h>

namespace pw::bench {

// Bytes that do not compress, like a PNG's.
inline QByteArray randomBytes(qsizetype size, quint32 seed = 1)
{
    // Seeded generator, so the same size and seed give the same bytes. Whole 32-bit words are
    // filled first, then the last size % 4 bytes one at a time; for 97 bytes, 24 words cover 96
    // and the loop writes only byte 96.
    QByteArray bytes(size, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint32*>(bytes.data());
    QRandomGenerator64 generator(seed);
    generator.fillRange(words, size / qsizetype(sizeof(quint32)));
    for (qsizetype i = size - size % qsizetype(sizeof(quint32)); i < size; ++i)
        bytes[i] = char(generator.generate());
    return bytes;
}

// A thread of the size people write: a sentence or two, a next action, the captured
// application, a file and a link, a reminder.
inline Thread sampleThread(int n, std::optional<QUuid> screenshot = std::nullopt)
{
    Thread t;
    // IDs and the reminder identifier are fresh on each call, so two calls with the same n still
    // give different records.
    t.id = QUuid::createUuid();
    // Records are spaced one second apart by n across the past day, so a higher n is newer and
    // sorts first by updatedAt; every tenth (n = 0, 10, 20…) is completed.
    t.createdAt = Instant::now().addingSeconds(-86'400.0 + n);
    t.updatedAt = t.createdAt.addingSeconds(30.25);
    t.status = n % 10 == 0 ? ThreadStatus::completed : ThreadStatus::active;
    t.note = QStringLiteral("Thread %1: was halfway through the quarterly report, checking the revenue table "
                            "against the export from the finance tool before the meeting.").arg(n);
    t.nextAction = QStringLiteral("Re-run the export for March and compare the totals");
    t.project = QStringLiteral("Quarterly report");
    t.context.applicationName = QStringLiteral("LibreOffice Calc");
    t.context.bundleIdentifier = QStringLiteral("libreoffice-calc");
    t.context.processIdentifier = 4000 + n;
    t.context.windowTitle = QStringLiteral("report-q1.ods - LibreOffice Calc");
    t.attachments = {
        FileAttachment{QUuid::createUuid(), QStringLiteral("report-q1.ods"), randomBytes(96, quint32(n))},
        LinkAttachment{QUuid::createUuid(), QStringLiteral("Finance dashboard"),
                       QUrl(QStringLiteral("https://finance.example.org/dashboards/q1?view=table"))},
    };
    t.screenshotID = screenshot;
    t.reminder = ThreadReminder{t.createdAt.addingSeconds(3600.0), QStringLiteral("thread-%1").arg(uuidText(QUuid::createUuid()))};
    return t;
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The high-water mark of this process's resident memory, in MiB.
inline double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is given in kilobytes on Linux, hence the division.
    return double(usage.ru_maxrss) / 1024.0;
}

// This process's resident memory now, in MiB.
inline double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads like "VmRSS:   12345 kB": the text after the six-character label is
        // trimmed and its first word, 12345, gives 12345 / 1024 ≈ 12.06 MiB. An unreadable file or
        // a missing line gives 0.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

} // namespace pw::bench
