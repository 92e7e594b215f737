// The helper that runs a test's case in a child with little memory: once limited, the child can
// allocate the room its test gave it and no more, whatever free memory its allocator kept before
// and however many processors it runs on, and the toolkit's threads, one per processor, are
// all there to work. Each row runs in a child of this test.

// Qt
#include <QCoreApplication>
#include <QtTest>

// std
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Orvane
#include "platform/ToolkitThreads.h"
#include "tests/platform/LowMemoryChild.h"

namespace {

constexpr char kHoleVariable[] = "ORVANE_LOW_MEMORY_HOLE";
constexpr char kFitsVariable[] = "ORVANE_LOW_MEMORY_FITS";
constexpr char kRefusedVariable[] = "ORVANE_LOW_MEMORY_REFUSED";
constexpr std::size_t kKiB = 1024;

std::size_t Bytes(const char* variable)
{
    return std::size_t(qgetenv(variable).toULongLong());
}

// The child's case: a hole of the given size left in the allocator's heap (blocks below the size
// the allocator maps on their own, freed beneath a block still held, made after them from the top
// of the heap), then the limit; a block that the room holds must be made, one larger than the
// room must not, and the pool's threads work
int AllocateInRoom()
{
    std::vector<void*> hole;
    for (std::size_t left = Bytes(kHoleVariable); left > 0;) {
        const std::size_t part = std::min(left, 768 * kKiB);
        hole.push_back(std::malloc(part));
        left -= part;
    }
    void* held = std::malloc(256 * kKiB);
    for (void* block : hole)
        std::free(block);

    LOW_MEMORY_CHECK(LowMemoryChild::LimitToRoom(), QStringLiteral("no limit"));
    void* refused = std::malloc(Bytes(kRefusedVariable));
    const bool wasRefused = !refused;
    std::free(refused);
    void* fits = std::malloc(Bytes(kFitsVariable));
    if (fits)
        std::memset(fits, 1, Bytes(kFitsVariable));
    const bool didFit = fits != nullptr;
    std::free(fits);
    // Every thread of the toolkit's pool runs a task at once, within five seconds
    const bool threads = ReserveToolkitThreads(5000);
    std::free(held);
    if (!threads) {
        // A task handed to a thread that never started stays the pool's: its end would wait for it
        std::printf("not every pool thread works; a block larger than the room was %s, one it holds %s\n",
                    wasRefused ? "refused" : "made", didFit ? "made" : "refused");
        std::fflush(stdout);
        std::_Exit(1);
    }
    LOW_MEMORY_CHECK(wasRefused, QStringLiteral("a block larger than the room was made"));
    LOW_MEMORY_CHECK(didFit, QStringLiteral("a block the room holds was not made"));
    std::printf("RESULT held to the room\n");
    return 0;
}

} // namespace

class tst_LowMemoryChild : public QObject
{
    Q_OBJECT
private slots:
    void holdsTheChildToItsRoom_data();
    void holdsTheChildToItsRoom();
};

void tst_LowMemoryChild::holdsTheChildToItsRoom_data()
{
    QTest::addColumn<qulonglong>("hole");    // bytes the allocator keeps free before the limit
    QTest::addColumn<qulonglong>("room");
    QTest::addColumn<qulonglong>("fits");    // a block the room holds
    QTest::addColumn<qulonglong>("refused"); // a block larger than the room
    // The allocator extends its heap by the block and 128 KiB more; blocks of 1 MiB and more
    // are mapped on their own, once the free memory it kept holds none
    QTest::newRow("nothing kept free") << qulonglong(0) << qulonglong(2048 * kKiB) << qulonglong(1024 * kKiB)
                                       << qulonglong(3072 * kKiB);
    QTest::newRow("a hole larger than the room kept free") << qulonglong(6144 * kKiB) << qulonglong(1024 * kKiB)
                                                           << qulonglong(512 * kKiB) << qulonglong(1536 * kKiB);
}

void tst_LowMemoryChild::holdsTheChildToItsRoom()
{
    QFETCH(qulonglong, hole);
    QFETCH(qulonglong, room);
    QFETCH(qulonglong, fits);
    QFETCH(qulonglong, refused);
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kHoleVariable), QString::number(hole));
    environment.insert(QString::fromLatin1(kFitsVariable), QString::number(fits));
    environment.insert(QString::fromLatin1(kRefusedVariable), QString::number(refused));
    QByteArray output;
    const int code = LowMemoryChild::Run("room", room, environment, 30000, &output);
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output).constData());
    QVERIFY2(output.contains("RESULT held to the room"), output.constData());
}

ORVANE_LOW_MEMORY_TEST_MAIN(tst_LowMemoryChild, QCoreApplication, AllocateInRoom)

#include "tst_LowMemoryChild.moc"
