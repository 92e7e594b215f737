#pragma once
// Thread starts refused while an object of this class lives, as the system refuses them when
// it has no room for another thread: the first `allowed` starts go through, every later one
// fails. One at a time.

// std
#include <atomic>

// Orvane
#include "platform/ThreadStart.h"

class RefusedThreadStarts
{
public:
    explicit RefusedThreadStarts(int allowed = 0)
    {
        s_allowed = allowed;
        s_refused = 0;
        SetThreadStartHook(&Ask);
    }
    ~RefusedThreadStarts() { SetThreadStartHook(nullptr); }
    RefusedThreadStarts(const RefusedThreadStarts&) = delete;
    RefusedThreadStarts& operator=(const RefusedThreadStarts&) = delete;

    /// Starts refused so far.
    static int Refused() { return s_refused; }

private:
    static bool Ask()
    {
        if (s_allowed.fetch_sub(1) > 0)
            return true;
        ++s_refused;
        return false;
    }
    static inline std::atomic<int> s_allowed{0};
    static inline std::atomic<int> s_refused{0};
};
