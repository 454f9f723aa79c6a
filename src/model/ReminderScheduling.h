#pragma once

#include "Result.h"
#include "Thread.h"

#include <QCoroTask>

namespace pw {

class ReminderScheduling {
public:
    virtual ~ReminderScheduling() = default;
    // Whether the user allows alerts.
    virtual QCoro::Task<Result<bool>> requestAuthorization() = 0;
    virtual QCoro::Task<VoidResult> schedule(Thread thread) = 0;
    virtual QCoro::Task<> cancel(QString notificationIdentifier) = 0;
    // Every pending and every shown notification of the program.
    virtual QCoro::Task<> removeAll() = 0;
};

} // namespace pw
