#include "platform/ToolkitThreads.h"

// Qt
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

// POSIX
#include <sys/resource.h>

// std: defines __GLIBC__ where glibc is the C library
#include <algorithm>
#include <cstdlib>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The address space one arena of glibc's allocator reserves on a 64-bit system
constexpr rlim_t kArenaBytes = rlim_t(64) * 1024 * 1024;
// The toolkit's shared threads convert rows of pixels: shallow work
constexpr unsigned kToolkitStackBytes = 1024 * 1024;

} // namespace

void FitMallocArenasToAddressLimit()
{
#if defined(__GLIBC__)
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    const rlim_t arenas = std::max<rlim_t>(1, limit.rlim_cur / (4 * kArenaBytes));
    // glibc's own bound is eight per core
    if (arenas < rlim_t(8) * rlim_t(std::max(1, QThread::idealThreadCount())))
        mallopt(M_ARENA_MAX, int(arenas));
#endif
}

bool ReserveToolkitThreads(int msTimeout)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool)
        return false;
    // Idle threads stay: none is ever started again
    pool->setExpiryTimeout(-1);
    pool->setStackSize(kToolkitStackBytes);

    struct Gate
    {
        QMutex mutex;
        QWaitCondition changed;
        int begun = 0;
        bool open = false;
    };
    const auto gate = std::make_shared<Gate>();
    const int wanted = pool->maxThreadCount();
    for (int i = 0; i < wanted; ++i) {
        pool->start([gate, wanted] {
            QMutexLocker lock(&gate->mutex);
            ++gate->begun;
            gate->changed.wakeAll();
            // Held until each task has a thread of its own: the pool makes one per task
            while (!gate->open && gate->begun < wanted)
                gate->changed.wait(&gate->mutex);
        });
    }
    QMutexLocker lock(&gate->mutex);
    const QDeadlineTimer deadline(msTimeout);
    while (gate->begun < wanted && gate->changed.wait(&gate->mutex, deadline)) {
    }
    const bool all = gate->begun >= wanted;
    gate->open = true;
    gate->changed.wakeAll();
    lock.unlock();
    // Each thread, its task done, files itself as waiting, which takes memory: done before any
    // limit that may come next. (Waiting for the pool to be done would end its threads.)
    while (pool->activeThreadCount() > 0 && !deadline.hasExpired())
        QThread::msleep(1);
    return all;
}
