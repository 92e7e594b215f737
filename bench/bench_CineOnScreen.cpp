// Cine playback on an X display: the pictures the X server shows of a loop played in a real view
// with its cine bar, beside the frames the loop handed to the view and the frames the view
// painted. The loop's file carries each frame's number in a row of black and white cells at its
// centre; a second connection to the server reads that row of the window back every millisecond,
// so each picture that reached the screen is counted once. Also the CPU time per frame painted
// on X and offscreen (the same run in a child process on the offscreen platform), by the UI
// thread, Qt's X event reader and the other threads, and the X server's; the slots the loop
// skipped; the UI thread's longest gap (a 5 ms timer); and the floor
// on the same display and cores: the bare toolkit stepping the same file on a worker at the same
// rate, each frame stretched plainly into a pane-sized image and drawn 1:1 in a plain widget as
// soon as it comes.
//
// Run it on the cores the viewer gets (as `taskset -c 6,7`). Without DISPLAY the bench starts its
// own Xvfb on the other cores, or with --x-shared on the viewer's (as on a machine of that many
// cores; the server then also serves the reader there, some 2 ms a frame at 45 frames a second).
// The reader of the screen runs on the other cores, ahead of their other work where the system
// allows. With --ui-stall ms, a timer holds the UI thread that long every 257 ms in every run,
// as a long handler or a busy X server would.
//
// Usage: bench_cine_on_screen [--x-shared] [--ui-stall ms] [seconds per run (10)] [runs (3)]
//        [rate ...]  (45 and 30 when none is given)

// Qt
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/oflog/oflog.h>

// X
#include <xcb/xcb.h>

// Orvane
#include "bench/BenchPlainPane.h"
#include "bench/BenchTiming.h"
#include "platform/MemoryTrim.h"
#include "study/CImageInfo.h"
#include "study/CSeriesInfo.h"
#include "study/DicomCodecs.h"
#include "tools/fixtures/ImageFixtures.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/CVantrelView.h"
#include "viewer/CineNewControls.h"

// std
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// POSIX
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace Bench;

namespace {

constexpr int kColumns = 640;
constexpr int kRows = 480;
constexpr int kFrames = 100;
const QSize kPane(1100, 890);
// Frames painted before the count begins: the run settles first
constexpr int kWarmUpFrames = 20;
// With --ui-stall: the UI thread is held this long every 257 ms
int g_nUiStallMs = 0;

// User and system CPU milliseconds of a /proc stat line, and the name in it
bool ParseStat(const QByteArray& line, double* ms, std::string* name)
{
    const int open = line.indexOf('(');
    const int close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    // After the name: the state, then utime and stime as the 12th and 13th fields
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return false;
    *ms = (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    if (name)
        *name = line.mid(open + 1, close - open - 1).toStdString();
    return true;
}

// CPU milliseconds of each thread of this process
struct ThreadTime
{
    int tid = 0;
    std::string name;
    double ms = 0.0;
};

std::vector<ThreadTime> ThreadTimes()
{
    std::vector<ThreadTime> times;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        ThreadTime t;
        t.tid = task.toInt();
        if (stat.open(QIODevice::ReadOnly) && ParseStat(stat.readAll(), &t.ms, &t.name))
            times.push_back(t);
    }
    return times;
}

// The cores this process may use, and the others of the machine (the same when there are none)
struct Cores
{
    cpu_set_t viewer;
    cpu_set_t others;
    int nViewer = 0;
    int nOthers = 0;
};

Cores FindCores()
{
    Cores cores;
    CPU_ZERO(&cores.viewer);
    CPU_ZERO(&cores.others);
    if (sched_getaffinity(0, sizeof(cores.viewer), &cores.viewer) != 0)
        return cores;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    for (int cpu = 0; cpu < online && cpu < CPU_SETSIZE; ++cpu)
        if (!CPU_ISSET(cpu, &cores.viewer))
            CPU_SET(cpu, &cores.others);
    cores.nViewer = CPU_COUNT(&cores.viewer);
    cores.nOthers = CPU_COUNT(&cores.others);
    if (cores.nOthers == 0)
        cores.others = cores.viewer;
    return cores;
}

// An Xvfb of the bench's own, on a display it picks and on the cores it is given
class OwnXServer
{
public:
    ~OwnXServer() { Stop(); }

    /// Started and ready within `timeoutMs`; DISPLAY then names it.
    bool Start(const cpu_set_t& cores, int timeoutMs)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            // Gone with the bench, however the bench ends
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            sched_setaffinity(0, sizeof(cores), &cores);
            close(fds[0]);
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (m_pid < 0) {
            close(fds[0]);
            return false;
        }
        // The server writes its display number once it is ready
        std::string number;
        QElapsedTimer waited;
        waited.start();
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (waited.elapsed() < timeoutMs && poll(&p, 1, int(std::max<qint64>(1, timeoutMs - waited.elapsed()))) > 0
               && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty() || c != '\n') {
            Stop();
            return false;
        }
        m_display = ":" + number;
        setenv("DISPLAY", m_display.c_str(), 1);
        return true;
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            usleep(10000);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    bool Running() const { return m_pid > 0; }
    const std::string& Display() const { return m_display; }

    /// CPU milliseconds the server has used.
    double CpuMs() const
    {
        double ms = 0.0;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (m_pid > 0 && stat.open(QIODevice::ReadOnly))
            ParseStat(stat.readAll(), &ms, nullptr);
        return ms;
    }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The X server the bench started, if any
const OwnXServer* g_pServer = nullptr;

// Reads the mark of a frame's number back from a window on the X server every millisecond, on a
// connection and a thread of its own (on the cores the viewer does not use), and keeps each
// change of the frame it tells
class ScreenReader
{
public:
    struct Change
    {
        double ms;
        int frame; // -1: no mark there
    };

    ~ScreenReader()
    {
        Stop();
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    bool Open()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        return m_connection && !xcb_connection_has_error(m_connection);
    }

    /// The server offers shared memory images (MIT-SHM), as Qt's backing store uses them.
    bool ServerHasShm() const
    {
        const char name[] = "MIT-SHM";
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            m_connection, xcb_query_extension(m_connection, uint16_t(sizeof(name) - 1), name), nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        return present;
    }

    /// Reads the points `cells` (window pixels, left to right on one row) of `window`.
    void Start(xcb_window_t window, std::vector<QPoint> cells, const cpu_set_t& cores)
    {
        Stop();
        m_changes.clear();
        m_bStop = false;
        m_thread = std::thread([this, window, cells, cores] {
            pthread_setaffinity_np(pthread_self(), sizeof(cores), &cores);
            // Ahead of other work on those cores, where allowed: a late read misses pictures
            sched_param realTime{};
            realTime.sched_priority = 1;
            m_bRealTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) == 0;
            m_tid = int(gettid());
            int last = -2;
            auto next = std::chrono::steady_clock::now();
            while (!m_bStop.load()) {
                const int frame = Read(window, cells);
                if (frame != last) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_changes.push_back({Now(), frame});
                    last = frame;
                }
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
                if (std::chrono::steady_clock::now() > next + std::chrono::milliseconds(5))
                    next = std::chrono::steady_clock::now();
            }
        });
    }

    void Stop()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    /// The reading thread ran ahead of other work on its cores.
    bool RealTime() const { return m_bRealTime; }
    /// The reading thread's id (its CPU time is not the viewer's).
    int Tid() const { return m_tid; }

    std::vector<Change> Changes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_changes;
    }

private:
    int Read(xcb_window_t window, const std::vector<QPoint>& cells)
    {
        const int left = cells.front().x();
        const int width = cells.back().x() - left + 1;
        const xcb_get_image_cookie_t cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(left),
                                                            int16_t(cells.front().y()), uint16_t(width), 1, ~0u);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection, cookie, nullptr);
        if (!reply)
            return -1;
        int frame = -1;
        if (xcb_get_image_data_length(reply) >= 4 * width) {
            // Depth 24 in 32 bits, least significant byte first: blue, green, red
            const uint8_t* row = xcb_get_image_data(reply);
            std::vector<int> levels;
            for (const QPoint& cell : cells) {
                const uint8_t* pixel = row + 4 * (cell.x() - left);
                levels.push_back((pixel[0] + pixel[1] + pixel[2]) / 3);
            }
            frame = Fixtures::FrameFromMark(levels);
        }
        std::free(reply);
        return frame;
    }

    xcb_connection_t* m_connection = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_tid{0};
    std::atomic<bool> m_bRealTime{false};
    mutable std::mutex m_mutex;
    std::vector<Change> m_changes;
};

// The window pixels at the middles of the mark's cells of the picture drawn at `destination` in
// `pane` (stretched without smoothing)
std::vector<QPoint> MarkCells(const QRect& destination, const QWidget* window, const QWidget* pane)
{
    std::vector<QPoint> cells;
    for (int cell = 0; cell < Fixtures::kFrameMarkCells; ++cell) {
        const std::array<int, 2> p = Fixtures::FrameMarkCellCentre(kColumns, kRows, cell);
        const QPoint inPane(destination.left() + int((p[0] + 0.5) * destination.width() / kColumns),
                            destination.top() + int((p[1] + 0.5) * destination.height() / kRows));
        cells.push_back(pane->mapTo(window, inPane));
    }
    return cells;
}

// Handles events until `done` holds or `ms` have passed
bool WaitFor(const std::function<bool()>& done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void Rest(int ms)
{
    WaitFor([] { return false; }, ms);
}

// Shows `window` and waits (at most 5 s) until the window system has exposed it
bool Expose(QWidget& window)
{
    window.resize(kPane);
    window.move(0, 0);
    window.show();
    return WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5000);
}

// Holds the UI thread now and then while it lives (--ui-stall)
class UiStalls
{
public:
    UiStalls()
    {
        if (g_nUiStallMs <= 0)
            return;
        QObject::connect(&m_timer, &QTimer::timeout, [] { QThread::msleep(unsigned(g_nUiStallMs)); });
        m_timer.start(257);
    }

private:
    QTimer m_timer;
};

// Counts the paints of the view that show a frame not painted before, with the time and the
// index of each
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(CVantrelView* view) : m_view(view) { view->installEventFilter(this); }
    long long painted = 0;
    std::vector<std::pair<double, int>> paints;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_view->GetCineFramesShown() > m_last) {
            ++painted;
            paints.push_back({Now(), m_view->m_nCineShown});
            m_last = m_view->GetCineFramesShown();
        }
        return false;
    }

private:
    CVantrelView* m_view;
    long long m_last = 0;
};

struct Figures
{
    double seconds = 0.0;
    long long received = 0;       // frames the view took from the loop
    long long painted = 0;        // frames the view painted
    long long shown = -1;         // pictures the X server showed (-1: not read)
    long long paintedUnseen = -1; // painted frames the reader never saw (-1: not known)
    double briefest = 0.0;        // ms the briefest picture stayed on screen
    long long skipped = 0;        // slots the loop skipped
    double longestGap = 0.0;      // the UI thread's longest gap, ms
    // CPU ms per frame painted: the process (the reader left out), the UI thread, Qt's X event
    // reader, the other threads, and the X server the bench started (with the reader's requests)
    double cpu = 0.0;
    double ui = 0.0;
    double events = 0.0;
    double workers = 0.0;
    double server = -1.0;
};

// One measured stretch of a run: from `kWarmUpFrames` painted on, for `seconds`
class Span
{
public:
    Span(double seconds, const ScreenReader* reader) : m_seconds(seconds), m_reader(reader) {}

    // Called every 5 ms with the counts so far; true once the span is over
    bool Tick(long long painted, long long received, long long skipped)
    {
        const double now = Now();
        if (m_start > 0.0)
            figures.longestGap = std::max(figures.longestGap, now - m_last);
        m_last = now;
        if (m_start == 0.0) {
            if (painted < kWarmUpFrames)
                return false;
            m_start = now;
            m_threads = ThreadTimes();
            m_server = g_pServer ? g_pServer->CpuMs() : 0.0;
            m_painted = painted;
            m_received = received;
            m_skipped = skipped;
            return false;
        }
        if (now - m_start < m_seconds * 1000.0)
            return false;
        m_end = now;
        figures.seconds = (now - m_start) / 1000.0;
        figures.painted = painted - m_painted;
        figures.received = received - m_received;
        figures.skipped = skipped - m_skipped;
        const double frames = double(std::max(1LL, figures.painted));
        for (const ThreadTime& t : ThreadTimes()) {
            if (m_reader && t.tid == m_reader->Tid())
                continue;
            double start = 0.0;
            for (const ThreadTime& b : m_threads)
                if (b.tid == t.tid)
                    start = b.ms;
            const double used = (t.ms - start) / frames;
            if (t.tid == getpid())
                figures.ui += used;
            else if (t.name.find("QXcb") != std::string::npos)
                figures.events += used;
            else
                figures.workers += used;
        }
        figures.cpu = figures.ui + figures.events + figures.workers;
        if (g_pServer && g_pServer->Running())
            figures.server = (g_pServer->CpuMs() - m_server) / frames;
        return true;
    }

    // The reader's side, once it has seen the last paints: the pictures shown in the span, the
    // briefest, and the frames of `paints` (time, index) that were painted and never seen
    void CountShown(const std::vector<std::pair<double, int>>* paints)
    {
        const std::vector<ScreenReader::Change> changes = m_reader->Changes();
        figures.shown = 0;
        figures.briefest = 1e9;
        for (std::size_t i = 0; i < changes.size(); ++i)
            if (changes[i].ms > m_start && changes[i].ms <= m_end && changes[i].frame >= 0) {
                ++figures.shown;
                if (i + 1 < changes.size())
                    figures.briefest = std::min(figures.briefest, changes[i + 1].ms - changes[i].ms);
            }
        if (!paints)
            return;
        figures.paintedUnseen = 0;
        std::size_t c = 0;
        for (const auto& [at, index] : *paints) {
            if (at <= m_start || at > m_end)
                continue;
            while (c < changes.size() && changes[c].ms < at)
                ++c;
            // Seen after its paint, before any other frame but the one it replaced
            bool seen = false;
            for (std::size_t k = c; k < changes.size() && !seen; ++k) {
                seen = changes[k].frame == index;
                if (!seen && changes[k].frame >= 0 && k > c)
                    break;
            }
            if (!seen)
                ++figures.paintedUnseen;
        }
    }

    Figures figures;

private:
    double m_seconds;
    const ScreenReader* m_reader;
    double m_last = 0.0;
    double m_start = 0.0;
    double m_end = 0.0;
    long long m_painted = 0;
    long long m_received = 0;
    long long m_skipped = 0;
    std::vector<ThreadTime> m_threads;
    double m_server = 0.0;
};

// Plays until the span is over (at most `seconds` and half a minute more), with `tick` giving
// the span its counts
void PlaySpan(Span& span, double seconds, const std::function<bool(Span&)>& tick)
{
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (tick(span))
            loop.quit();
    });
    timer.start(5);
    QTimer::singleShot(int(seconds * 1000.0) + 30000, &loop, &QEventLoop::quit);
    UiStalls stalls;
    loop.exec();
}

// The viewer: a view of the loop in a pane-sized window with its cine bar, played from the
// bar's play button at `rate` set on its slider
Figures PlayViewer(const QString& path, int rate, double seconds, ScreenReader* reader, const Cores& cores)
{
    CSeriesInfo series;
    auto image = std::make_unique<CImageInfo>();
    image->m_strFilePath = path;
    image->m_pSeries = &series;
    series.m_lstImages.push_back(std::move(image));

    QWidget window;
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    window.resize(kPane);
    auto* document = new CVantrelDoc;
    auto* view = new CVantrelView(document, &window);
    document->setParent(view);
    view->setGeometry(window.rect());
    view->m_sizePane = window.size();
    view->m_pSeries = &series;
    view->m_pImage = series.GetImageAt(0);
    view->LoadImageIntoViewPort(FALSE);
    view->InitialiseImageData(TRUE);
    // As the view's refit after a load does: the picture fills the pane
    view->SetZoomScrollSizes(view->GetZoomedImageSize());
    view->CenterImageInView();
    Span span(seconds, reader);
    if (!Expose(window))
        return span.figures;
    auto* bar = new CineNewControls(view);
    bar->m_bShown = 1;
    bar->show();
    PaintCounter paints(view);
    Rest(200);

    const QRect destination(view->m_ptPanOffset - view->GetScrollPosition(), view->GetTotalDeviceSize());
    if (reader)
        reader->Start(xcb_window_t(window.winId()), MarkCells(destination, &window, view), cores.others);
    bar->OnBtnPlaycinenew();
    bar->m_sliderSpeed.setValue(rate);
    PlaySpan(span, seconds, [&](Span& s) {
        return s.Tick(paints.painted, view->GetCineFramesShown(), view->GetCineFramesDropped());
    });
    view->StopCine();
    if (reader) {
        Rest(100); // the reader sees the last paints
        reader->Stop();
        span.CountShown(&paints.paints);
    }
    delete view; // and its bar
    return span.figures;
}

// The floor's loop: the toolkit stepping the file on a worker at the rate (a slot that has
// passed is skipped), each frame handed over, stretched into a plain pane and drawn at once
class FloorLoop
{
public:
    FloorLoop(const QByteArray& path, int rate, PlainPane* pane) : m_path(path), m_rate(rate), m_pane(pane)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~FloorLoop()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        // Frames still queued would count into a loop that is gone
        QCoreApplication::removePostedEvents(m_pane, QEvent::MetaCall);
    }

    std::atomic<long long> handed{0};
    std::atomic<long long> skipped{0};
    long long painted = 0; // UI thread

private:
    void Run()
    {
        DcmFileFormat file;
        if (file.loadFile(m_path.constData()).bad())
            return;
        const E_TransferSyntax xfer = file.getDataset()->getOriginalXfer();
        std::unique_ptr<DicomImage> image;
        const auto period = std::chrono::nanoseconds(1000000000LL / m_rate);
        const auto anchor = std::chrono::steady_clock::now();
        long long slot = 0;
        int frame = 0;
        while (!m_bStop.load()) {
            std::this_thread::sleep_until(anchor + period * slot);
            const long long latest = (std::chrono::steady_clock::now() - anchor) / period;
            if (latest > slot) {
                skipped += latest - slot;
                frame = int((frame + (latest - slot)) % kFrames);
                image.reset();
                slot = latest;
            }
            if (!image || frame == 0)
                image = std::make_unique<DicomImage>(&file, xfer, CIF_UsePartialAccessToPixelData, unsigned(frame), 1);
            else
                image->processNextFrames(1);
            const void* data = image->getOutputData(8, 0, 0);
            if (!data)
                return;
            const int width = int(image->getWidth());
            const int height = int(image->getHeight());
            const QByteArray pixels(static_cast<const char*>(data), int(image->getOutputDataSize(8)));
            QMetaObject::invokeMethod(
                m_pane,
                [this, pixels, width, height] {
                    m_pane->Stretch(pixels.constData(), width, height, true);
                    m_pane->repaint();
                    ++painted;
                },
                Qt::QueuedConnection);
            ++handed;
            ++slot;
            frame = (frame + 1) % kFrames;
        }
    }

    QByteArray m_path;
    int m_rate;
    PlainPane* m_pane;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
};

Figures PlayFloor(const QString& path, int rate, double seconds, ScreenReader* reader, const Cores& cores)
{
    QWidget window;
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    window.resize(kPane);
    // The picture fitted to the pane, as the view shows it
    const double zoom = std::min(double(kPane.width()) / kColumns, double(kPane.height()) / kRows);
    const QRect target = Centred(kPane, QSize(int(kColumns * zoom), int(kRows * zoom)));
    auto* pane = new PlainPane(&window, window.rect(), target);
    Span span(seconds, reader);
    if (!Expose(window))
        return span.figures;
    if (reader)
        reader->Start(xcb_window_t(window.winId()), MarkCells(target, &window, pane), cores.others);
    {
        FloorLoop loop(QFile::encodeName(path), rate, pane);
        PlaySpan(span, seconds, [&](Span& s) { return s.Tick(loop.painted, loop.handed, loop.skipped); });
    }
    Rest(100);
    if (reader) {
        reader->Stop();
        span.CountShown(nullptr);
    }
    return span.figures;
}

QString WriteLoop(const QString& path, int rate)
{
    Fixtures::ImageRecipe recipe = Fixtures::Preset(Fixtures::ImagePreset::MultiFrameColour);
    recipe.content = Fixtures::Content::Phantom;
    recipe.columns = kColumns;
    recipe.rows = kRows;
    recipe.frames = kFrames;
    recipe.frameNumberMark = true;
    recipe.recommendedDisplayFrameRate = rate;
    recipe.cineRate = rate;
    return Fixtures::WriteImage(recipe, Fixtures::Syntax::JpegLossless, path);
}

void PrintFigures(const char* what, const Figures& f, double readerServerMsPerSecond)
{
    const double perSecond = f.seconds > 0.0 ? 1.0 / f.seconds : 0.0;
    std::printf("    %-9s received %5.2f/s, painted %5.2f/s", what, f.received * perSecond, f.painted * perSecond);
    if (f.shown >= 0) {
        std::printf(", shown %5.2f/s (%lld pictures of %lld frames painted", f.shown * perSecond, f.shown, f.painted);
        if (f.paintedUnseen >= 0)
            std::printf(", %lld painted never seen", f.paintedUnseen);
        std::printf(", the briefest %.1f ms)", f.briefest);
    }
    std::printf(", the loop skipped %lld slots; UI longest gap %.1f ms\n", f.skipped, f.longestGap);
    std::printf("              CPU per frame %.2f ms: UI thread %.2f, X event reader %.2f, other threads %.2f", f.cpu, f.ui,
                f.events, f.workers);
    if (f.server >= 0.0)
        std::printf("; the X server %.2f (the reader's requests %.2f of it)", f.server,
                    f.painted > 0 ? readerServerMsPerSecond * f.seconds / double(f.painted) : 0.0);
    std::printf("\n");
}

// The offscreen run, in a child process of its own: its figures on one line
Figures OffscreenChild(int rate, double seconds)
{
    Figures f;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--offscreen"), QString::number(seconds),
                                                   QString::number(rate), QString::number(g_nUiStallMs)});
    if (!child.waitForFinished(int(seconds * 1000.0) + 60000)) {
        child.kill();
        child.waitForFinished(5000);
        return f;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("offscreen "))
            std::sscanf(line.constData(), "offscreen %lf %lld %lld %lld %lf %lf %lf %lf %lf", &f.seconds, &f.received,
                        &f.painted, &f.skipped, &f.longestGap, &f.cpu, &f.ui, &f.events, &f.workers);
    return f;
}

int OffscreenMain(int argc, char** argv, const Cores& cores)
{
    QApplication app(argc, argv);
    OFLog::configure(OFLogger::WARN_LOG_LEVEL);
    DicomCodecs codecs;
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10.0;
    const int rate = argc > 3 ? std::max(1, std::atoi(argv[3])) : 45;
    g_nUiStallMs = argc > 4 ? std::atoi(argv[4]) : 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loop.dcm"));
    if (!WriteLoop(path, rate).isEmpty())
        return 1;
    const Figures f = PlayViewer(path, rate, seconds, nullptr, cores);
    std::printf("offscreen %f %lld %lld %lld %f %f %f %f %f\n", f.seconds, f.received, f.painted, f.skipped, f.longestGap,
                f.cpu, f.ui, f.events, f.workers);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The allocator as the viewer's main() sets it
    ReturnLargeBlocksAtOnce();
    const Cores cores = FindCores();
    if (argc > 1 && std::strcmp(argv[1], "--offscreen") == 0)
        return OffscreenMain(argc, argv, cores);

    bool shared = false;
    std::vector<double> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--x-shared") == 0)
            shared = true;
        else if (std::strcmp(argv[i], "--ui-stall") == 0 && i + 1 < argc)
            g_nUiStallMs = std::atoi(argv[++i]);
        else
            numbers.push_back(std::atof(argv[i]));
    }
    const double seconds = numbers.size() > 0 ? std::max(1.0, numbers[0]) : 10.0;
    const int runs = numbers.size() > 1 ? std::max(1, int(numbers[1])) : 3;
    std::vector<int> rates;
    for (std::size_t i = 2; i < numbers.size(); ++i)
        rates.push_back(std::max(1, int(numbers[i])));
    if (rates.empty())
        rates = {45, 30};

    OwnXServer server;
    if (qgetenv("DISPLAY").isEmpty()) {
        if (!server.Start(shared ? cores.viewer : cores.others, 10000)) {
            std::printf("no X display: DISPLAY is unset and Xvfb did not start within 10 s\n");
            return 1;
        }
        g_pServer = &server;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    OFLog::configure(OFLogger::WARN_LOG_LEVEL);
    DicomCodecs codecs;
    ScreenReader reader;
    if (!reader.Open()) {
        std::printf("no second connection to the X display\n");
        return 1;
    }
    std::printf("X display %s%s; the viewer on %d cores, the reader of the screen on %d others; load %.2f\n",
                qgetenv("DISPLAY").constData(),
                !g_pServer ? "" : (shared ? " (own Xvfb, on the viewer's cores)" : " (own Xvfb, on the other cores)"),
                cores.nViewer, cores.nOthers, LoadAverage());
    std::printf("MIT-SHM %s\n", !reader.ServerHasShm() ? "not offered by the server: Qt sends every paint through the socket"
                                 : qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") ? "offered but turned off (QT_XCB_NO_MITSHM)"
                                                                                 : "offered by the server, which Qt's backing store puts its paints through");
    std::printf("US %dx%d RGB x%d JPEG lossless, fitted in a %dx%d pane, %.0f s per run%s\n", kColumns, kRows, kFrames,
                kPane.width(), kPane.height(), seconds,
                g_nUiStallMs > 0 ? QString::asprintf("; the UI thread held %d ms every 257 ms", g_nUiStallMs).toUtf8().constData() : "");
    // What the reading alone costs the server: a still window read for 3 s
    double readerServerMsPerSecond = 0.0;
    if (g_pServer) {
        QWidget still;
        still.setAttribute(Qt::WA_OpaquePaintEvent);
        if (Expose(still)) {
            reader.Start(xcb_window_t(still.winId()), MarkCells(QRect(QPoint(0, 0), kPane), &still, &still), cores.others);
            const double before = g_pServer->CpuMs();
            Rest(3000);
            reader.Stop();
            readerServerMsPerSecond = (g_pServer->CpuMs() - before) / 3.0;
        }
    }
    QTemporaryDir dir;
    for (int rate : rates) {
        const QString path = dir.filePath(QStringLiteral("loop%1.dcm").arg(rate));
        if (!WriteLoop(path, rate).isEmpty()) {
            std::printf("rate %d: the loop was not written\n", rate);
            continue;
        }
        for (int run = 0; run < runs; ++run) {
            const double load = LoadAverage();
            const Figures onX = PlayViewer(path, rate, seconds, &reader, cores);
            const Figures floor = PlayFloor(path, rate, seconds, &reader, cores);
            const Figures off = OffscreenChild(rate, seconds);
            std::printf("  rate %d, run %d, load %.1f%s\n", rate, run + 1, load,
                        reader.RealTime() ? "" : " (the reader shares its cores with other work)");
            PrintFigures("viewer X", onX, readerServerMsPerSecond);
            PrintFigures("floor X", floor, readerServerMsPerSecond);
            PrintFigures("offscreen", off, 0.0);
            std::printf("    viewer CPU per frame on X %.2f ms, offscreen %.2f ms (x%.2f), the floor on X %.2f ms (x%.2f)\n",
                        onX.cpu, off.cpu, Ratio(onX.cpu, off.cpu), floor.cpu, Ratio(onX.cpu, floor.cpu));
            std::fflush(stdout);
        }
    }
    return 0;
}
