/*
 * Runs a task once for each index below count, on threads that take indices from one shared atomic
 * counter, the calling thread included. A task's exception is reported, not passed on.
 */
#include "platform/ParallelFor.h"

// std
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Orvane
#include "platform/LastError.h"
#include "platform/ReportSystemError.h"
#include "platform/ThreadStart.h"

std::size_t CoreCount()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelFor(std::size_t count, std::size_t maxThreads, const std::function<void(std::size_t)>& task)
{
    if (count == 0 || !task)
        return;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // Each increment hands one index to exactly one thread.
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                task(i);
            } catch (...) {
                ReportSystemError(GetLastError(), "ParallelFor");
            }
        }
    };
    // A maxThreads of 0 means one thread per core. With 3 indices on 8 cores there are 3 threads:
    // 2 helpers and the caller.
    const std::size_t threads = std::min(count, maxThreads == 0 ? CoreCount() : maxThreads);
    std::vector<std::thread> helpers(threads - 1);
    for (std::thread& helper : helpers) {
        if (!StartThread(helper, work)) {
            // No more threads: the ones there are, the calling one at least, take the rest
            ReportSystemError(GetLastError(), "ParallelFor");
            break;
        }
    }
    work();
    for (std::thread& helper : helpers)
        if (helper.joinable())
            helper.join();
}
