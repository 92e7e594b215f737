// Qt
#include <QtTest>

// std
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

// Orvane
#include "platform/ReportSystemError.h"
#include "tests/platform/LowMemoryChild.h"

namespace {

// Collects every message the installed handler receives; init empties it, so each test compares
// only the lines that test itself produced.
QStringList g_messages;

void Capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The category is put in front, so the expected lines read "orvane.error: ..." when the report
    // is logged under that category.
    g_messages << QString::fromLatin1(context.category) + ": " + message;
}

// The child's case: catch-all blocks that report a shortage with no memory left at all, the
// first of them the first report of the process. The reports neither throw nor hang
int ReportWithoutMemory()
{
    LOW_MEMORY_CHECK(LowMemoryChild::LimitToRoom(), QStringLiteral("no limit"));
    // Every block the allocator can still give, down to the smallest, is taken: each holds the
    // one taken before it
    void* taken = nullptr;
    // Sizes halve from 64 KiB down to pointer size (65536, 32768, … 8 on a 64-bit build). Each
    // size is taken until malloc returns null, so only tiny gaps remain. The lower bound is
    // sizeof(void*) because each block must hold a pointer.
    for (std::size_t size = 64 * 1024; size >= sizeof(void*); size /= 2)
        while (void* block = std::malloc(size)) {
            *static_cast<void**>(block) = taken;
            taken = block;
        }
    // Three reports are made, so the first is the process's first report and the later ones show
    // that reporting still works after it.
    for (const char* where : {"CFirst::OnLoad", "CSecond::OnLoad", "CThird::OnLoad"}) {
        try {
            SetLastError(ENOMEM);
            throw std::bad_alloc();
        } catch (...) {
            ReportSystemError(GetLastError(), where);
        }
    }
    // Memory is freed only after the reports and before printf, so the closing line has room to be
    // written.
    while (taken) {
        void* next = *static_cast<void**>(taken);
        std::free(taken);
        taken = next;
    }
    std::printf("RESULT went on\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

class tst_ReportSystemError : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void formatsSystemTextAndPlace_data();
    void formatsSystemTextAndPlace();
    void keepsLongPlaceWithinBuffer();
    void catchAllBlockGoesOn();
    void reportsWithoutMemory();
};

// The handler is installed per test, so log output goes to g_messages instead of standard error.
void tst_ReportSystemError::init()
{
    g_messages.clear();
    qInstallMessageHandler(Capture);
}

void tst_ReportSystemError::cleanup()
{
    qInstallMessageHandler(nullptr);
}

void tst_ReportSystemError::formatsSystemTextAndPlace_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("no error") << 0 << QByteArray("from CStudyList::OnLoad");
    QTest::newRow("system text") << EACCES << QByteArray("Permission denied from CStudyList::OnLoad");
    // A code with no system text leaves only "from" and the place, with no leading text or space.
    QTest::newRow("no system text") << 987654 << QByteArray("from CStudyList::OnLoad");
}

void tst_ReportSystemError::formatsSystemTextAndPlace()
{
    QFETCH(int, code);
    QFETCH(QByteArray, line);
    QCOMPARE(ReportSystemError(DWORD(code), "CStudyList::OnLoad"), line);
    // Never silent: the line reaches standard error under its category
    QCOMPARE(g_messages, QStringList{"orvane.error: " + QString::fromLatin1(line)});
}

void tst_ReportSystemError::keepsLongPlaceWithinBuffer()
{
    const QByteArray where(5000, 'x');
    const QByteArray line = ReportSystemError(ENOENT, where.constData());
    // A 5000-byte place is cut, so the whole line stays at 1023 bytes while its start is kept.
    QCOMPARE(line.size(), 1023);
    QVERIFY(line.startsWith("No such file or directory from xxx"));
}

void tst_ReportSystemError::catchAllBlockGoesOn()
{
    int after = 0;
    try {
        SetLastError(ENOMEM);
        throw std::bad_alloc();
    } catch (...) {
        ReportSystemError(GetLastError(), "CMainFrame::OnClose");
    }
    // Reaching this line shows that the catch-all block returned normally after reporting.
    ++after;
    QCOMPARE(after, 1);
    QCOMPARE(g_messages, QStringList{"orvane.error: Cannot allocate memory from CMainFrame::OnClose"});
}

void tst_ReportSystemError::reportsWithoutMemory()
{
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer bounds each allocation, not the memory left");
    QByteArray output;
    const int code = LowMemoryChild::Run("report", 1, QProcessEnvironment(), 20000, &output);
    // On a nonzero exit code, the child's merged output is included in the failure message.
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output).constData());
    QVERIFY2(output.contains("RESULT went on"), output.constData());
    // Every line is written, whole
    for (const char* where : {"CFirst::OnLoad", "CSecond::OnLoad", "CThird::OnLoad"})
        QVERIFY2(output.contains(QByteArray("orvane.error: Cannot allocate memory from ") + where + "\n"), output.constData());
}

ORVANE_LOW_MEMORY_TEST_MAIN(tst_ReportSystemError, QCoreApplication, ReportWithoutMemory)
#include "tst_ReportSystemError.moc"
