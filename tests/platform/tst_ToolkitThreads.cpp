// Room for threads under the system's limits. Each limit case runs in a child process of this
// test that lowers its own limit: under an address-space limit threads that allocate still
// start, and once the toolkit's shared threads are reserved, a large image scaled smoothly
// (split over them) completes when the system refuses every further thread. A child that hangs
// is killed and fails the case. The reserved threads outlive the pool's idle expiry and keep
// small stacks.

// Qt
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

// POSIX
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

// std
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Orvane
#include "platform/ToolkitThreads.h"
#include "tests/platform/LowMemoryChild.h"

namespace {

constexpr char kChildVariable[] = "ORVANE_THREADS_CHILD";
constexpr rlim_t kMiB = 1024 * 1024;

bool LimitAddressSpace(rlim_t room)
{
    rlimit limit{};
    limit.rlim_cur = LowMemoryChild::AddressSpaceInUse() + room;
    limit.rlim_max = RLIM_INFINITY;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// Sixteen threads started one after the other, each allocating before the next starts (as the
// viewer's threads come: the toolkit's, the reader, the thumbnail and decoding workers), all
// alive at the end, under an address-space limit with room for their stacks and for a quarter
// of the limit besides. 0 when all started.
int StartThreadsThatAllocate()
{
    const rlim_t used = LowMemoryChild::AddressSpaceInUse();
    if (!LimitAddressSpace(used / 3 + 192 * kMiB))
        return 3;
    FitMallocArenasToAddressLimit();

    constexpr int kThreads = 16;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<void*> blocks;
    bool release = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        try {
            threads.emplace_back([&] {
                void* block = std::malloc(1024);
                std::unique_lock<std::mutex> guard(lock);
                blocks.push_back(block);
                changed.notify_all();
                changed.wait_for(guard, std::chrono::seconds(10), [&] { return release; });
            });
        } catch (const std::system_error&) {
            break;
        }
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::seconds(10), [&] { return blocks.size() == threads.size(); });
    }
    const int started = int(threads.size());
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    for (void* block : blocks)
        std::free(block);
    std::printf("%d of %d threads started\n", started, kThreads);
    return started == kThreads ? 0 : 1;
}

// The thread ids of the threads of this process that the toolkit named as its shared ones
QSet<int> PooledThreadIds()
{
    QSet<int> pooled;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)")
            pooled.insert(task.toInt());
    }
    return pooled;
}

int PooledThreads()
{
    return int(PooledThreadIds().size());
}

// The calling thread's id and the size of its stack
struct ThreadStack
{
    int id = 0;
    size_t bytes = 0;
};

ThreadStack StackOfThisThread()
{
    ThreadStack stack;
    stack.id = int(gettid());
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &stack.bytes);
        pthread_attr_destroy(&attributes);
    }
    return stack;
}

// The stack of each of the pool's threads, seen by a task on it: `count` tasks, each held until
// all have begun, so that each has a thread of its own. Fewer than `count` when they did not
// all begin within five seconds.
QList<ThreadStack> StacksOfPoolThreads(int count)
{
    struct Gate
    {
        std::mutex lock;
        std::condition_variable changed;
        QList<ThreadStack> stacks;
        bool open = false;
    };
    const auto gate = std::make_shared<Gate>();
    for (int i = 0; i < count; ++i) {
        QThreadPool::globalInstance()->start([gate, count] {
            std::unique_lock<std::mutex> guard(gate->lock);
            gate->stacks << StackOfThisThread();
            gate->changed.notify_all();
            gate->changed.wait_for(guard, std::chrono::seconds(5), [&] { return gate->open || gate->stacks.size() >= count; });
        });
    }
    std::unique_lock<std::mutex> guard(gate->lock);
    gate->changed.wait_for(guard, std::chrono::seconds(5), [&] { return gate->stacks.size() >= count; });
    gate->open = true;
    gate->changed.notify_all();
    return gate->stacks;
}

// The toolkit's threads reserved, then no room for another one: a smooth scaling of a large
// image, which the toolkit splits over its threads, completes. 0 when it did.
int ScaleWithNoRoomForThreads()
{
    if (!ReserveToolkitThreads(5000))
        return 2;
    // Every one of them is there, none left to make later
    const int threads = PooledThreads();
    if (threads != QThreadPool::globalInstance()->maxThreadCount()) {
        std::printf("%d of %d threads reserved\n", threads, QThreadPool::globalInstance()->maxThreadCount());
        return 4;
    }
    // A new thread would now need more room than there is; the pictures fit
    QThreadPool::globalInstance()->setStackSize(64 * 1024 * 1024);
    QImage source(2048, 1024, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::darkCyan);
    if (!LimitAddressSpace(16 * kMiB))
        return 3;
    for (int turn = 0; turn < 3; ++turn) {
        const QImage scaled = source.scaled(1024, 512, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (scaled.size() != QSize(1024, 512) || scaled.pixel(512, 256) != source.pixel(0, 0))
            return 1;
    }
    std::printf("scaled\n");
    return 0;
}

// This test's program run as a child for `what`: its exit code, -1 when it had to be killed
int RunChild(const char* what, QByteArray* output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(what));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted(10000))
        return -2;
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(5000);
        *output = child.readAll();
        return -1;
    }
    *output = child.readAll();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -3;
}

} // namespace

class tst_ToolkitThreads : public QObject
{
    Q_OBJECT
private slots:
    void threadsStartUnderAnAddressSpaceLimit();
    void reservedThreadsFinishTheToolkitsWork();
    void reservedThreadsOutliveTheExpiry();
    void reservedThreadsRestWhenItReturns();
};

void tst_ToolkitThreads::threadsStartUnderAnAddressSpaceLimit()
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    QSKIP("the arenas are glibc's; the sanitizer's allocator reserves the address space itself");
#endif
    QByteArray output;
    const int code = RunChild("arenas", &output);
    QVERIFY2(code == 0, output.constData());
}

void tst_ToolkitThreads::reservedThreadsFinishTheToolkitsWork()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer reserves the address space that the limit would bound");
#endif
    QByteArray output;
    const int code = RunChild("pool", &output);
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output).constData());
}

// The threads reserved as the viewer's start-up does are there, each with a stack of 1 MiB,
// long after the pool's idle expiry (here shortened): none ends, so the toolkit never has to
// start one when the system may refuse it
void tst_ToolkitThreads::reservedThreadsOutliveTheExpiry()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    constexpr int kExpiryMs = 100;
    pool->setExpiryTimeout(kExpiryMs);
    QVERIFY(ReserveToolkitThreads(5000));
    const QSet<int> reserved = PooledThreadIds();
    QCOMPARE(int(reserved.size()), pool->maxThreadCount());

    QThread::msleep(10 * kExpiryMs);
    QCOMPARE(PooledThreadIds(), reserved);
    const QList<ThreadStack> stacks = StacksOfPoolThreads(pool->maxThreadCount());
    QCOMPARE(int(stacks.size()), pool->maxThreadCount());
    for (const ThreadStack& stack : stacks) {
        QVERIFY2(reserved.contains(stack.id), qPrintable(QStringLiteral("thread %1 is new").arg(stack.id)));
        QVERIFY2(stack.bytes >= kMiB && stack.bytes <= kMiB + 64 * 1024,
                 qPrintable(QStringLiteral("thread %1: %2 bytes of stack").arg(stack.id).arg(stack.bytes)));
    }
    QCOMPARE(PooledThreadIds(), reserved);
}

// When the reservation returns, every thread has filed itself as waiting, which takes memory:
// none is still at work under a limit that may be set next
void tst_ToolkitThreads::reservedThreadsRestWhenItReturns()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int round = 0; round < 20; ++round) {
        QVERIFY(ReserveToolkitThreads(5000));
        QCOMPARE(pool->activeThreadCount(), 0);
    }
}

int main(int argc, char* argv[])
{
    const QByteArray child = qgetenv(kChildVariable);
    if (child == "arenas")
        return StartThreadsThatAllocate();
    QCoreApplication application(argc, argv);
    if (child == "pool")
        return ScaleWithNoRoomForThreads();
    tst_ToolkitThreads test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ToolkitThreads.moc"
