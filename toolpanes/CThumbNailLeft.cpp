/*
 * Fills the thumbnail column with one picture per series key, made by worker threads and shown in
 * key order in the CDragListCtrl it owns. Each start takes a new run number from m_nRun. Every
 * result the workers post through PostToColumn carries that number, and it is checked on the UI
 * thread, so posts from a stopped run are dropped. Results are held in m_pending until all lower
 * indexes have arrived. When no thread can start, the column makes the pictures itself one per
 * event. Pictures marked short of memory are made again by one worker once a timer fires and the
 * viewports have no loads waiting. Presses over the column also close the layout popup and the
 * text edits of the views.
 */
#include "toolpanes/CThumbNailLeft.h"

// Qt
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <QTimerEvent>

// std
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Orvane
#include "state/CAppState.h"
#include "toolpanes/IToolPanesChildFrame.h"
#include "toolpanes/IToolPanesMainWindow.h"
#include "platform/LastError.h"
#include "platform/ReportSystemError.h"
#include "platform/ThreadStart.h"
#include "toolpanes/CToolView.h"
#include "toolpanes/ThumbnailGeometry.h"
#include "state/ToolState.h"
#include "viewer/CMyFrameWnd.h"

namespace {

// A call handed from a worker to the column
class ColumnCallEvent : public QEvent
{
public:
    // A private event type; event() runs the carried call on the thread of this widget.
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 105);
    explicit ColumnCallEvent(std::function<void()> call)
        : QEvent(kType)
        , m_call(std::move(call))
    {
    }
    std::function<void()> m_call;
};

} // namespace

void CThumbNailLeft::PostToColumn(std::function<void()> call)
{
    // Thread safe. Below the priority of the paints already asked for: a viewport's first
    // picture never waits behind a thumbnail
    QCoreApplication::postEvent(this, new ColumnCallEvent(std::move(call)), Qt::LowEventPriority - 1);
}

bool CThumbNailLeft::event(QEvent* event)
{
    if (event->type() != ColumnCallEvent::kType)
        return QWidget::event(event);
    try {
        // The call runs inside the handler, and an exception from it is reported here rather than
        // passed to Qt's event loop.
        static_cast<ColumnCallEvent*>(event)->m_call();
    } catch (...) {
        ReportSystemError(GetLastError(), "CThumbNailLeft::OnThumbnailReady");
    }
    return true;
}

CThumbNailLeft::CThumbNailLeft(QWidget* parent)
    : QWidget(parent)
    , m_wndThumbList(this)
{
    m_wndThumbList.move(2, 2);
    // Filters on both the list and its viewport, so presses over the list also reach
    // OnPressOverColumn; the filter does not consume them.
    m_wndThumbList.installEventFilter(this);
    m_wndThumbList.viewport()->installEventFilter(this);
    // The double-click takes the selected item, not the item under the pointer.
    connect(&m_wndThumbList, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkThumbnail(); });
}

CThumbNailLeft::~CThumbNailLeft()
{
    try {
        // Joining waits until every worker has left its loop; the flags are cleared only when this
        // column had a run going.
        m_bStop = true;
        JoinWorker();
        if (m_bThreadRunning)
            theApp.m_bThumbThreadRunning = 0;
        EndWaitCursor();
    } catch (...) {
    }
}

void CThumbNailLeft::OnInitialUpdate()
{
    try {
        m_bThreadRunning = 0;
        theApp.m_bThumbThreadRunning = 0;
        // Thumbnails are square, with the side chosen from the monitor's height.
        const ThumbnailPaneSize s = ThumbnailSizeForMonitor(theApp.m_rcMonitor.Height());
        m_nThumbWidth = m_nThumbHeight = s.nSide;
        m_wndThumbList.SetThumbnailSide(s.nSide);
        m_nListHeight = s.nListHeight;
        FitThumbList();
    } catch (...) {
        ReportSystemError(GetLastError(), "CThumbNailLeft::OnInitialUpdate");
    }
}

void CThumbNailLeft::FitThumbList()
{
    // The list is 99% of the column width, so a width of 200 gives 198, and it is placed 2 pixels
    // in from the top and left.
    m_wndThumbList.setGeometry(2, 2, int(theApp.m_nThumbColumnWidth * 0.99), FitListHeight(m_nListHeight, height()));
}

void CThumbNailLeft::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    try {
        // Before the first update the list keeps its place
        if (m_nListHeight > 0)
            FitThumbList();
    } catch (...) {
    }
}

void CThumbNailLeft::StartThumbnailThread()
{
    try {
        // The previous run is stopped and joined before the list and the reorder state are
        // cleared, so none of its results can land in the new list.
        StopThumbnailThread();
        m_wndThumbList.clear();
        m_pending.clear();
        m_nNextToShow = 0;
        m_nNextKey = 0;
        // A snapshot of the keys: later changes to the app's list do not reach this run, and
        // m_runKeys keeps the same list for remakes.
        const QStringList keys = theApp.m_astrSeriesKeys;
        m_runKeys = keys;
        const int run = ++m_nRun;
        m_bThreadRunning = 1;
        theApp.m_bThumbThreadRunning = 1;
        BeginWaitCursor();
        // The workers begin behind the paints already asked for: the first image of a load is
        // decoded and painted without their decodes beside it
        m_bStartPending = true;
        // The start is itself posted; it is dropped when a later start or a stop changed m_nRun or
        // cleared m_bStartPending meanwhile.
        PostToColumn([this, run, keys] {
            if (run == m_nRun && m_bStartPending)
                StartWorkers(run, keys);
        });
    } catch (...) {
        m_bStartPending = false;
        // Raising the run number makes the start already posted a no-op.
        ++m_nRun;
        m_bThreadRunning = 0;
        theApp.m_bThumbThreadRunning = 0;
        EndWaitCursor();
        ReportSystemError(GetLastError(), "CThumbNailLeft::StartThumbnailThread");
    }
}

void CThumbNailLeft::StartWorkers(int nRun, const QStringList& keys)
{
    m_bStartPending = false;
    try {
        const QSize box(m_nThumbWidth, m_nThumbHeight);
        // One core is left free, there is no more than one worker per key and no more than
        // m_nMaxWorkers, and there is at least one. With 8 threads, 30 keys and a limit of 4:
        // min(7, 30) = 7, clamped to 4. With no keys one worker starts, finds nothing and ends the
        // run.
        const int workers = std::clamp(std::min(QThread::idealThreadCount() - 1, int(keys.size())), 1, std::max(1, m_nMaxWorkers));
        m_nWorkersLeft = 0;
        // Every worker draws its next index from the shared m_nNextKey, so each one takes a
        // different key.
        for (int w = 0; w < workers; ++w) {
            m_threads.emplace_back();
            if (!StartThread(m_threads.back(), [this, nRun, keys, box] { ThumbnailThreadProc(nRun, keys, box); })) {
                // The workers that started take every key
                m_threads.pop_back();
                ReportSystemError(GetLastError(), "CThumbNailLeft::StartThumbnailThread");
                break;
            }
            // Counts only the workers that started; OnWorkerEnded ends the run when it falls to
            // zero.
            ++m_nWorkersLeft;
        }
        if (m_nWorkersLeft == 0) {
            // Not one: the column makes them itself, one key per turn of the event loop
            m_bMakingHere = true;
            // One pretend worker, so the last step of the column's own loop ends the run through
            // OnWorkerEnded.
            m_nWorkersLeft = 1;
            MakeNextHere(nRun, keys, box);
        }
    } catch (...) {
        // Nothing looks as if loading: the workers are stopped, what they queued is dropped
        m_bStop = true;
        JoinWorker();
        m_bMakingHere = false;
        ++m_nRun;
        m_bThreadRunning = 0;
        theApp.m_bThumbThreadRunning = 0;
        EndWaitCursor();
        ReportSystemError(GetLastError(), "CThumbNailLeft::StartThumbnailThread");
    }
}

void CThumbNailLeft::MakeNextHere(int nRun, const QStringList& keys, QSize box)
{
    // Each key is made in its own posted event, letting paints and input run between keys; the
    // chain goes on by posting again, not by recursion on the stack.
    PostToColumn([this, nRun, keys, box] {
        if (nRun != m_nRun || !m_bMakingHere)
            return;
        const int i = m_nNextKey++;
        // Past the last key the chain ends the run the way a finishing worker would.
        if (i >= keys.size()) {
            m_bMakingHere = false;
            OnWorkerEnded(nRun);
            return;
        }
        // A key that throws ends the run as a worker's would
        try {
            OnThumbnailReady(nRun, ThumbnailMaker::Make(keys[i], i, box));
        } catch (...) {
            ReportSystemError(GetLastError(), "CThumbNailLeft::ThumbnailThreadProc");
            m_bMakingHere = false;
            OnWorkerEnded(nRun);
            return;
        }
        MakeNextHere(nRun, keys, box);
    });
}

BOOL CThumbNailLeft::StopThumbnailThread()
{
    try {
        // No picture of this run is made again
        m_remakeTimer.stop();
        m_keysWaiting.clear();
        // The wait cursor and flags are cleared even when no worker ran.
        if (HasWorker()) {
            m_bStop = true;
            JoinWorker();
            // What the stopped run still had queued is dropped, a start not made yet and the
            // column's own next key too
            m_bStartPending = false;
            m_bMakingHere = false;
            ++m_nRun;
        }
        m_bThreadRunning = 0;
        theApp.m_bThumbThreadRunning = 0;
        EndWaitCursor();
    } catch (...) {
        ReportSystemError(GetLastError(), "CThumbNailLeft::StopThumbnailThread");
    }
    // Always returns TRUE; failures are only reported.
    return TRUE;
}

void CThumbNailLeft::ThumbnailThreadProc(int nRun, const QStringList& keys, QSize box)
{
    // Runs on the thumbnail worker: it reads only its arguments and m_bStop
    try {
        // The increment hands out indexes; the loop ends when they pass the key count or a stop is
        // asked for.
        for (int i = m_nNextKey++; i < keys.size(); i = m_nNextKey++) {
            if (m_bStop.load())
                break;
            ThumbnailResult result = ThumbnailMaker::Make(keys[i], i, box);
            // The result is captured by value in the call, so it outlives this loop's iteration.
            PostToColumn([this, nRun, result] { OnThumbnailReady(nRun, result); });
        }
    } catch (...) {
        ReportSystemError(GetLastError(), "CThumbNailLeft::ThumbnailThreadProc");
    }
    // Every exit tells the UI thread, which clears the flags
    PostToColumn([this, nRun] { OnWorkerEnded(nRun); });
}

void CThumbNailLeft::JoinWorker()
{
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
    m_threads.clear();
    // Reset after joining, so the next run's workers do not stop at once.
    m_bStop = false;
}

void CThumbNailLeft::OnThumbnailReady(int nRun, const ThumbnailResult& result)
{
    try {
        if (nRun != m_nRun)
            return;
        // A memory-short result is still shown now and queued to be made again later.
        if (result.bMemoryShort)
            m_keysWaiting.push_back(result.nIndex);
        // In key order, so that an item's row is its key's index; pixmaps are made here
        m_pending.emplace(result.nIndex, result);
        // Moves every consecutive result starting at m_nNextToShow into the list. With
        // m_nNextToShow 0 and results arriving as 2, 0, 1: 2 is held; 0 is shown; then 1 and the
        // held 2 are shown, leaving m_nNextToShow at 3.
        for (auto next = m_pending.find(m_nNextToShow); next != m_pending.end(); next = m_pending.find(m_nNextToShow)) {
            m_wndThumbList.AddThumbnail(next->second.nIndex, next->second.image, next->second.strLabel);
            m_pending.erase(next);
            ++m_nNextToShow;
        }
    } catch (...) {
        ReportSystemError(GetLastError(), "CThumbNailLeft::OnThumbnailReady");
    }
}

void CThumbNailLeft::OnWorkerEnded(int nRun)
{
    try {
        // Only the last worker of the current run goes further; an earlier worker only lowers the
        // count.
        if (nRun != m_nRun || --m_nWorkersLeft > 0)
            return;
        // The workers have nothing left to do but return
        JoinWorker();
        // Results that never became consecutive, for example after a failed key, are dropped here.
        m_pending.clear();
        m_bThreadRunning = 0;
        theApp.m_bThumbThreadRunning = 0;
        EndWaitCursor();
        m_wndThumbList.viewport()->update();
        // Selects the item of key 0 when the list has at least two items.
        OnSelectThumbnail(0);
        // Pictures that found no memory are made again once the viewports have rested
        if (!m_keysWaiting.empty())
            m_remakeTimer.start(CMyFrameWnd::kLoadAgainMs, this);
    } catch (...) {
        ReportSystemError(GetLastError(), "CThumbNailLeft::OnRunEnded");
    }
}

void CThumbNailLeft::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_remakeTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Stopped at once, so the timer acts as a single shot.
    m_remakeTimer.stop();
    MakeWaitingAgain(m_nRun);
}

void CThumbNailLeft::MakeWaitingAgain(int nRun)
{
    try {
        // Waits for a run that is current, a non-empty queue and no thread in use.
        if (nRun != m_nRun || m_keysWaiting.empty() || HasWorker())
            return;
        // The viewports' own waiting panes come first
        if (theApp.m_pViewGridFrame && theApp.m_pViewGridFrame->HasLoadsWaiting()) {
            m_remakeTimer.start(CMyFrameWnd::kLoadAgainMs, this);
            return;
        }
        std::vector<std::pair<int, QString>> keys;
        for (int index : m_keysWaiting)
            if (index >= 0 && index < m_runKeys.size())
                keys.emplace_back(index, m_runKeys[index]);
        // Emptied before the worker starts, so pictures short of memory again are queued anew by
        // nothing here; only OnThumbnailReady fills this queue.
        m_keysWaiting.clear();
        const QSize box(m_nThumbWidth, m_nThumbHeight);
        m_threads.emplace_back();
        const bool started = StartThread(m_threads.back(), [this, nRun, keys, box] {
            // Runs on the worker: one key after another, so that each finds all the room there is
            try {
                for (const auto& key : keys) {
                    if (m_bStop.load())
                        break;
                    ThumbnailResult result = ThumbnailMaker::Make(key.second, key.first, box);
                    // Remade results replace the picture of an item already in the list instead of
                    // adding a row.
                    PostToColumn([this, nRun, result] { OnThumbnailRemade(nRun, result); });
                }
            } catch (...) {
                ReportSystemError(GetLastError(), "CThumbNailLeft::ThumbnailThreadProc");
            }
            PostToColumn([this, nRun] {
                // Posted from the worker when it is done; the UI thread joins it, and a stale run
                // leaves the join to the next stop or start.
                if (nRun == m_nRun)
                    JoinWorker();
            });
        });
        if (!started) {
            // None: the column makes them itself
            m_threads.pop_back();
            ReportSystemError(GetLastError(), "CThumbNailLeft::StartThumbnailThread");
            for (const auto& key : keys)
                OnThumbnailRemade(nRun, ThumbnailMaker::Make(key.second, key.first, box));
        }
    } catch (...) {
        ReportSystemError(GetLastError(), "CThumbNailLeft::ThumbnailThreadProc");
    }
}

void CThumbNailLeft::OnThumbnailRemade(int nRun, const ThumbnailResult& result)
{
    try {
        if (nRun == m_nRun)
            m_wndThumbList.SetThumbnail(result.nIndex, result.image, result.strLabel);
    } catch (...) {
        ReportSystemError(GetLastError(), "CThumbNailLeft::OnThumbnailReady");
    }
}

void CThumbNailLeft::OnSelectThumbnail(int nIndex)
{
    try {
        const int count = m_wndThumbList.count();
        // Nothing is selected when the list has fewer than two items or the index is past the last
        // row.
        if (count < 2 || nIndex < 0 || nIndex > count - 1)
            return;
        // Looked up by key, so the row and key need not match.
        if (QListWidgetItem* item = m_wndThumbList.ItemOfKey(nIndex))
            m_wndThumbList.setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    } catch (...) {
    }
}

void CThumbNailLeft::OnDblclkThumbnail()
{
    try {
        if (m_wndThumbList.count() == 0)
            return;
        const QList<QListWidgetItem*> selected = m_wndThumbList.selectedItems();
        if (!selected.isEmpty())
            m_wndThumbList.ShowItemInView(CDragListCtrl::KeyIndexOf(selected.front()));
    } catch (...) {
        ReportSystemError(GetLastError(), "CThumbNailLeft::OnDblclkThumbnail");
    }
}

void CThumbNailLeft::BeginWaitCursor()
{
    // The flag keeps one set per restore, so repeated starts and stops leave Qt's override cursor
    // stack balanced.
    if (m_bWaitCursor)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_bWaitCursor = true;
}

void CThumbNailLeft::EndWaitCursor()
{
    if (!m_bWaitCursor)
        return;
    QApplication::restoreOverrideCursor();
    m_bWaitCursor = false;
}

void CThumbNailLeft::paintEvent(QPaintEvent*)
{
    const int h = height();
    if (h <= 0)
        return;
    // The shading depends on the size alone: made once a size, then copied
    const qreal ratio = devicePixelRatioF();
    // Rebuilt only when the widget's logical size or pixel ratio changes.
    if (m_background.isNull() || m_background.deviceIndependentSize() != QSizeF(size())
        || m_background.devicePixelRatio() != ratio) {
        m_background = QPixmap((QSizeF(size()) * ratio).toSize());
        m_background.setDevicePixelRatio(ratio);
        QPainter shade(&m_background);
        for (int y = 0; y < h; ++y) {
            // Grey falls from 120 at the top towards 0 at the bottom: y = 0 gives 120, and with a
            // height of 600 the last row gives 120 / 600 = 0.
            const int v = (h - y) * 120 / h;
            shade.fillRect(0, y, width(), 1, QColor(v, v, v));
        }
    }
    QPainter p(this);
    // The pixmap carries its ratio, so it fills the widget at logical size.
    p.drawPixmap(0, 0, m_background);
}

void CThumbNailLeft::mousePressEvent(QMouseEvent* event)
{
    OnPressOverColumn(event->button());
    QWidget::mousePressEvent(event);
}

bool CThumbNailLeft::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        OnPressOverColumn(static_cast<QMouseEvent*>(event)->button());
    // The press is only observed here; the base result lets the list still handle it.
    return QWidget::eventFilter(watched, event);
}

void CThumbNailLeft::OnPressOverColumn(Qt::MouseButton button)
{
    try {
        IToolPanesChildFrame* child = GetToolPanesMainWindow() ? GetToolPanesMainWindow()->MDIGetActive() : nullptr;
        if (!child)
            return;
        // Only left and right presses close the layout popup, and only while it is marked as
        // shown.
        if ((button == Qt::LeftButton || button == Qt::RightButton) && g_bLayoutPopupShown) {
            g_bLayoutPopupShown = 0;
            CToolView* toolBar = child->GetToolView();
            if (toolBar && toolBar->m_pLayoutPopup)
                toolBar->m_pLayoutPopup->hide();
        }
        // Any press over the column closes the text edits in all the views of the active grid.
        if (CMyFrameWnd* grid = child->GetViewGridFrame())
            grid->CloseTextEditsInAllViews();
    } catch (...) {
        ReportSystemError(GetLastError(), "CThumbNailLeft::PreTranslateMessage");
    }
}
