#include "Await.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace pw::test {

void spinFor(std::chrono::milliseconds duration)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace pw::test
