#pragma once
// Room for threads. The toolkit splits the conversion and scaling of large images over shared
// worker threads that it makes when it first needs them, and it waits for ever for a share
// whose thread the system refused; so does its own start of other helper threads. Under an
// address-space limit the C library's allocator takes the room first: every thread that
// allocates reserves an arena of 64 MiB until no thread stack fits any more.

/// Under an address-space limit (RLIMIT_AS), caps the allocator's arenas so that they reserve
/// at most a quarter of it; threads then share arenas. Nothing without a limit or with another
/// C library. Call first in main, before any thread is started.
void FitMallocArenasToAddressLimit();

/// Makes all of the toolkit's shared worker threads now, while there is room for them, and
/// keeps them for the life of the process, so that the toolkit never starts one later; they are
/// idle when it returns, within `msTimeout`. Call
/// once, right after the application object is made, before anything large is read. FALSE
/// when not all of them began within `msTimeout`: the ones that began are kept, and the
/// toolkit starts no other, so its work goes to them. UI thread.
bool ReserveToolkitThreads(int msTimeout = 5000);
