#include "platform/MemoryTrim.h"

// std: defines __GLIBC__ where glibc is the C library
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Pixel buffers and decoded frames are megabytes; the toolkit's and Qt's small blocks stay below
constexpr int kLargeBlockBytes = 1024 * 1024;

} // namespace

void GiveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void ReturnLargeBlocksAtOnce()
{
#if defined(__GLIBC__)
    // Either setting fixes both bounds: they no longer follow the blocks freed
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
#endif
}
