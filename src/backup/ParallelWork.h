#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace pw::parallel {

// Runs job(i) for every i below `count`, spread over the cores when there are at least
// `perWorker` items for each. Jobs must touch disjoint data: they share only the counter.
// Returns when every job has run.
template <typename Job>
void forEach(qsizetype count, qsizetype perWorker, Job job)
{
    constexpr qsizetype maximumWorkers = 8;
    const qsizetype cores = std::max(1u, std::thread::hardware_concurrency());
    const qsizetype workers = std::clamp<qsizetype>(count / std::max<qsizetype>(1, perWorker), 1,
                                                    std::min(maximumWorkers, cores));
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            job(i);
    };
    std::vector<std::jthread> helpers;
    for (qsizetype w = 1; w < workers; ++w)
        helpers.emplace_back(work);
    work();
}

} // namespace pw::parallel
