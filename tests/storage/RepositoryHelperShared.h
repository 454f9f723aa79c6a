#pragma once

#include "model/Thread.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// What the churning child writes, and how the parent recognises a complete version of it.
// Sizes vary from a few bytes to beyond the write buffer, so some saves need several writes.
namespace pw::test::helper {

inline constexpr int slots = 3;

inline QUuid slotId(int slot)
{
    return QUuid::fromString(QStringLiteral("6F1C2A00-0000-4000-8000-00000000000%1").arg(slot));
}

inline int paddingFor(int version)
{
    return (version * 7919) % 40000;
}

inline Thread thread(int slot, int version)
{
    Thread t;
    t.id = slotId(slot);
    t.createdAt = Instant::fromReferenceSeconds(0);
    t.updatedAt = Instant::fromReferenceSeconds(version);
    t.note = QStringLiteral("version %1 ").arg(version) + QString(paddingFor(version), QLatin1Char('x'));
    return t;
}

inline QByteArray screenshot(int slot, int version)
{
    return QStringLiteral("shot %1 %2 ").arg(slot).arg(version).toUtf8() + QByteArray(paddingFor(version + 1), 'y');
}

// The version a record holds, when it is exactly what the child writes for that version.
inline std::optional<int> versionOf(const Thread& t)
{
    const int version = static_cast<int>(t.updatedAt.referenceSeconds());
    for (int slot = 0; slot < slots; ++slot) {
        if (t == thread(slot, version))
            return version;
    }
    return std::nullopt;
}

inline std::optional<int> screenshotVersion(int slot, const QByteArray& data)
{
    const QList<QByteArray> words = data.split(' ');
    if (words.size() < 3)
        return std::nullopt;
    bool ok = false;
    const int version = words[2].toInt(&ok);
    if (!ok || data != screenshot(slot, version))
        return std::nullopt;
    return version;
}

} // namespace pw::test::helper
