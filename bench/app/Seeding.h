#pragma once

#include "model/Result.h"
#include "model/Thread.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QUuid>

namespace pw::bench {

struct SeedSet {
    QList<Thread> threads;
    QMap<QUuid, QByteArray> screenshots;
};

// A handful of threads of every status, as a person would have after a few days: what the
// screenshots of the windows show. Drawing the captured screenshot needs a QGuiApplication.
SeedSet demoSet();

// `count` threads of the benchmarks' usual size (see BenchData.h).
SeedSet sampleSet(int count);

// Writes the set into the program's own data folder ($XDG_DATA_HOME/<data folder>), sealed
// with the program's device key from the Secret Service: what the program finds at start.
// Only ever run inside a private session.
VoidResult seedProgramStore(SeedSet set);

} // namespace pw::bench
