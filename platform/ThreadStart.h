#pragma once
// Starting a worker thread with a check that it started. The system refuses a thread when it
// has no room for its stack (a memory limit, too many threads): every caller then does the work
// another way or ends it cleanly, never waits for a thread that does not exist.

// std
#include <functional>
#include <thread>

/// Starts `body` on a new thread held in `thread`, which must hold none. FALSE when no thread
/// was made: `thread` stays empty, `body` is not run, and the calling thread's error code
/// (GetLastError) says why. Never throws. Thread safe.
bool StartThread(std::thread& thread, std::function<void()> body);

/// Asked before every start while set: a start it answers FALSE fails as one the system refused
/// (code EAGAIN). Null, the default, lets every start through. For tests; thread safe.
using ThreadStartHook = bool (*)();
void SetThreadStartHook(ThreadStartHook hook);
