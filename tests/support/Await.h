#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace pw::test {

// Runs a coroutine to completion on a nested event loop, as the main thread would.
template <typename T>
T await(QCoro::Task<T>&& task)
{
    if constexpr (std::is_void_v<T>)
        QCoro::waitFor(std::move(task));
    else
        return QCoro::waitFor(std::move(task));
}

// Keeps the event loop turning for a while so timers and queued work can run.
void spinFor(std::chrono::milliseconds duration);

// Keeps the event loop turning until the condition holds; false after the timeout.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(15));

} // namespace pw::test
