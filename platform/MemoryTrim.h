#pragma once
// Giving memory the process freed back to the system.

/// Returns the free memory the allocator keeps (on every thread's arena) to the system, where
/// the allocator allows it: after many large buffers of worker threads were freed, they
/// otherwise stay counted as the process's resident memory. Nothing with other allocators.
void GiveBackFreedMemory();

/// Makes the allocator hand every block of 1 MiB or more straight to the system and back, and
/// keep its threads' heaps trimmed: glibc otherwise raises that bound to the largest block
/// freed (up to 32 MiB), and then keeps the freed pixel buffers of a worker thread's heap for
/// good. Call first in main, before any thread is started. Nothing with other allocators.
void ReturnLargeBlocksAtOnce();
