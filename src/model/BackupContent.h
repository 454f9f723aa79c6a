#pragma once

#include "Instant.h"
#include "Thread.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QUuid>

#include <cstdint>

namespace pw {

// Everything a backup carries: every thread of the store and the plain bytes of each
// screenshot a thread refers to.
struct BackupContent {
    std::int64_t version = 1;
    Instant createdAt;
    QList<Thread> threads;
    QMap<QUuid, QByteArray> screenshots;

    friend bool operator==(const BackupContent&, const BackupContent&) = default;
};

} // namespace pw
