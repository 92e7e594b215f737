/*
 * Starts worker threads and reports a failure through the calling thread's error code rather than
 * by exception; a process-wide atomic hook can refuse any start.
 */
#include "platform/ThreadStart.h"

// std
#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

// Orvane
#include "platform/LastError.h"

namespace {

std::atomic<ThreadStartHook> g_hook{nullptr};

} // namespace

void SetThreadStartHook(ThreadStartHook hook)
{
    g_hook = hook;
}

bool StartThread(std::thread& thread, std::function<void()> body)
{
    // Assigning a new thread over one still joinable would call std::terminate, so this is refused
    // with EBUSY.
    if (thread.joinable()) {
        SetLastError(EBUSY);
        return false;
    }
    const ThreadStartHook hook = g_hook.load();
    if (hook && !hook()) {
        SetLastError(EAGAIN);
        return false;
    }
    try {
        thread = std::thread(std::move(body));
        return true;
    } catch (const std::system_error& e) {
        // The system's own code (EAGAIN, for one) is passed on; any other exception counts as no
        // memory.
        SetLastError(DWORD(e.code().value()));
    } catch (...) {
        SetLastError(ENOMEM);
    }
    return false;
}
