#pragma once
// A case of a test run in a child process of its own program with little memory, so that the
// test process itself never runs short. The test names the case and its room in the child's
// environment; the child, once it has set up what the case needs, keeps its address space to
// what it has mapped plus that room, the free memory its allocator kept taken first, so that the
// room is the same on any number of processors (under the address sanitizer, which maps the
// address space itself, every allocation larger than the room fails instead), runs the case and
// ends with its code. A child that hangs is killed.

// Qt
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// POSIX
#include <sys/resource.h>
#include <unistd.h>

// std: defines __GLIBC__ where glibc is the C library
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Orvane
#include "platform/MemoryTrim.h"
#include "platform/ReportSystemError.h"
#include "platform/ToolkitThreads.h"

namespace LowMemoryChild {

inline constexpr char kCaseVariable[] = "ORVANE_LOW_MEMORY_CASE";
inline constexpr char kRoomVariable[] = "ORVANE_LOW_MEMORY_ROOM";

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

/// The case this process runs as a child; empty in the test itself.
inline QByteArray Case()
{
    return qgetenv(kCaseVariable);
}

/// Bytes of address space this process has mapped.
inline rlim_t AddressSpaceInUse()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

/// The child's first step, before its application object and any thread: the allocator set up
/// as the viewer's main() sets it up under a limit of a few hundred MiB, which leaves it one
/// arena (an arena of another thread would hold address space counted before the limit).
inline void StartAsViewer()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
    ReturnLargeBlocksAtOnce();
}

/// Takes for good, where the allocator allows it, the free memory it keeps inside the address
/// space the process has mapped: the top of its heap goes back to the system, and the holes
/// between blocks in use are filled. How much there is depends on what the process did before,
/// down to how many threads it made (one for each processor), and it would add to the room
/// unseen. Blocks smaller than 64 bytes stay, as do the small blocks each thread keeps for itself.
inline void TakeFreeMemory()
{
#if defined(__GLIBC__)
    GiveBackFreedMemory();
    // Held until the child ends; room for the next blocks is made before any is taken
    static std::vector<void*> taken;
    taken.reserve(taken.size() + 4096);
    // Halving sizes fill each hole with a few blocks; below the size that goes to its own mapping
    for (std::size_t size = std::size_t(512) * 1024; size >= 64; size /= 2) {
        while (taken.size() < taken.capacity()) {
            const struct mallinfo2 before = mallinfo2();
            if (before.fordblks < size)
                break;
            void* block = std::malloc(size);
            if (!block)
                break;
            const struct mallinfo2 after = mallinfo2();
            if (after.arena != before.arena || after.hblkhd != before.hblkhd) {
                // No hole holds it: it came from new address space, which goes back
                std::free(block);
                GiveBackFreedMemory();
                break;
            }
            taken.push_back(block);
        }
    }
#endif
}

/// Keeps the child to `room` bytes of address space besides what it has mapped from now on,
/// whatever the processors it runs on; again after Unlimit, to another room. False when that
/// failed. Under the address sanitizer the room its test gave was set when the child started.
inline bool LimitTo(rlim_t room)
{
    if (kSanitized)
        return true;
    if (room == 0)
        return false;
    // What the process makes per processor comes first, while there is room for it: the
    // toolkit's threads and their stacks. The allocator keeps the one arena it started with.
    static const bool reserved = ReserveToolkitThreads();
    (void)reserved;
    TakeFreeMemory();
    rlimit limit{};
    limit.rlim_cur = AddressSpaceInUse() + room;
    limit.rlim_max = RLIM_INFINITY;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

/// Keeps the child to the room its test gave it from now on (LimitTo).
inline bool LimitToRoom()
{
    return LimitTo(rlim_t(qgetenv(kRoomVariable).toULongLong()));
}

/// Lifts the limit of LimitTo: what the case saw can be told, and another room set.
inline bool Unlimit()
{
    if (kSanitized)
        return true;
    rlimit limit{};
    limit.rlim_cur = RLIM_INFINITY;
    limit.rlim_max = RLIM_INFINITY;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

/// Runs this program as a child for case `name` with `room` bytes and `extra` in its
/// environment. Returns its exit code: -1 when it was killed after `msTimeout`, -2 when it did
/// not start, -3 when it crashed; its output (both channels) in `*output`.
inline int Run(const QByteArray& name, qulonglong room, const QProcessEnvironment& extra, int msTimeout,
               QByteArray* output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    environment.insert(QString::fromLatin1(kCaseVariable), QString::fromLatin1(name));
    environment.insert(QString::fromLatin1(kRoomVariable), QString::number(room));
    if (kSanitized) {
        // Allocations the room can't hold fail as they would without it: null, or bad_alloc
        const qulonglong mib = std::max<qulonglong>(1, room >> 20);
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           QStringLiteral("detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=%1").arg(mib));
    }
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted(10000))
        return -2;
    if (!child.waitForFinished(msTimeout)) {
        child.kill();
        child.waitForFinished(5000);
        *output = child.readAll();
        return -1;
    }
    *output = child.readAll();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -3;
}

} // namespace LowMemoryChild

/// In a child's case: ends the case with code 1 and says why when `condition` fails.
#define LOW_MEMORY_CHECK(condition, why)                                                        \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::printf("%s:%d: %s failed: %s\n", __FILE__, __LINE__, #condition, qPrintable(why)); \
            std::fflush(stdout);                                                                \
            return 1;                                                                           \
        }                                                                                       \
    } while (false)

/// The main() of a test whose low-memory cases run in a child of it: in the child (Case() not
/// empty) the allocator and the error reporter are set up as the viewer's, then `child()` runs
/// under the application;
/// otherwise the test class `TestClass`.
#define ORVANE_LOW_MEMORY_TEST_MAIN(TestClass, Application, child) \
    int main(int argc, char* argv[])                                \
    {                                                               \
        const bool inChild = !LowMemoryChild::Case().isEmpty();     \
        if (inChild)                                                \
            LowMemoryChild::StartAsViewer();                        \
        Application application(argc, argv);                        \
        if (inChild) {                                              \
            PrepareErrorReporter();                                 \
            return child();                                         \
        }                                                           \
        TestClass test;                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                  \
        return QTest::qExec(&test, argc, argv);                     \
    }
