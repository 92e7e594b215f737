// CMyFrameWnd: the panes whose pictures found no memory, made again one after another once the
// panes shown have rested and given their full pixels back, or once memory may be back.

#include "viewer/CMyFrameWnd.h"

// Qt
#include <QScopedValueRollback>
#include <QTimerEvent>

// Orvane
#include "state/CAppState.h"
#include "platform/MemoryTrim.h"
#include "platform/ReportSystemError.h"
#include "study/CxImageDCM.h"
#include "viewer/CVantrelView.h"

// std
#include <algorithm>
#include <vector>

void CMyFrameWnd::WaitForMemory(const std::vector<CVantrelView*>& panes)
{
    m_waitingLoads.clear();
    m_loadAgainTimer.stop();
    for (CVantrelView* view : panes) {
        if (!view || !view->IsShortOfMemory())
            continue;
        view->m_bLoadWaiting = true;
        view->Invalidate(TRUE);
        m_waitingLoads.push_back(WaitingLoad{view, view->m_pImage, view->m_pDicomImage.get()});
    }
    if (!m_waitingLoads.empty())
        m_loadAgainTimer.start(kLoadAgainMs, this);
}

bool CMyFrameWnd::StillShort(const WaitingLoad& load)
{
    const CVantrelView* view = load.pView.data();
    return view && view->m_pImage == load.pImage && view->m_pDicomImage.get() == load.pDicom && view->IsShortOfMemory();
}

bool CMyFrameWnd::HasLoadsWaiting() const
{
    for (const WaitingLoad& load : m_waitingLoads)
        if (load.pView && load.pView->m_bLoadWaiting)
            return true;
    return false;
}

void CMyFrameWnd::PaneShortOfMemory(CVantrelView* view)
{
    try {
        if (!view || m_bMakingAgain)
            return;
        for (const WaitingLoad& load : m_waitingLoads)
            if (load.pView == view && load.pImage == view->m_pImage && load.pDicom == view->m_pDicomImage.get())
                return; // made again once memory may be back
        // What it waited for before is gone
        m_waitingLoads.erase(std::remove_if(m_waitingLoads.begin(), m_waitingLoads.end(),
                                            [view](const WaitingLoad& load) { return load.pView == view; }),
                             m_waitingLoads.end());
        m_waitingLoads.push_back(WaitingLoad{view, view->m_pImage, view->m_pDicomImage.get()});
        // Says so in the paint that found it
        view->m_bLoadWaiting = true;
        MemoryMayBeBack();
    } catch (...) {
        ReportSystemError(GetLastError(), "CMyFrameWnd::PaneShortOfMemory");
    }
}

void CMyFrameWnd::MemoryMayBeBack()
{
    try {
        if (m_bMakingAgain)
            return;
        bool waiting = false;
        for (const WaitingLoad& load : m_waitingLoads) {
            if (!StillShort(load))
                continue;
            waiting = true;
            if (!load.pView->m_bLoadWaiting) {
                load.pView->m_bLoadWaiting = true;
                load.pView->Invalidate(TRUE);
            }
        }
        // A rest that began already is not made longer
        if (waiting && !m_loadAgainTimer.isActive())
            m_loadAgainTimer.start(kLoadAgainMs, this);
    } catch (...) {
        ReportSystemError(GetLastError(), "CMyFrameWnd::MemoryMayBeBack");
    }
}

bool CMyFrameWnd::GiveBackPixels(CVantrelView* view)
{
    return view && view->m_pDicomImage && view->m_pDicomImage->GiveBackPixels();
}

void CMyFrameWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_loadAgainTimer.timerId())
        LoadWaitingPanes();
    else
        QWidget::timerEvent(event);
}

void CMyFrameWnd::LoadWaitingPanes()
{
    try {
        m_loadAgainTimer.stop();
        std::vector<CVantrelView*> views = GetPanes();
        if (m_pSingleView)
            views.push_back(m_pSingleView);
        // Thumbnails being made take memory too, and a held button renders its pictures on release
        const bool held = std::any_of(views.begin(), views.end(), [](const CVantrelView* view) { return view->m_bLButtonDown; });
        if (theApp.m_bThumbThreadRunning || held) {
            m_loadAgainTimer.start(kLoadAgainMs, this);
            return;
        }
        // What the pass itself frees or finds missing is no news
        const QScopedValueRollback<bool> making(m_bMakingAgain, true);
        const std::vector<WaitingLoad> waiting = m_waitingLoads;
        std::vector<WaitingLoad> next;
        next.reserve(waiting.size());
        // The panes shown keep only the part they show; the pictures still missing hold pixels
        // that serve nothing until they are read again. What they freed goes back
        for (CVantrelView* view : views)
            view->GiveBackFullPictures();
        for (const WaitingLoad& load : waiting)
            if (StillShort(load) && !load.pView->m_bCineRunning)
                GiveBackPixels(load.pView);
        GiveBackFreedMemory();

        bool made = false;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            WaitingLoad load = waiting[i];
            CVantrelView* view = load.pView.data();
            if (!StillShort(load)) {
                // The pane went, shows another image now, or its picture came back meanwhile
                if (view && view->m_pDicomImage.get() == load.pDicom) {
                    view->m_bLoadWaiting = false;
                    view->Invalidate(TRUE);
                }
                continue;
            }
            if (view->m_bCineRunning) {
                // A playing loop owns its picture: it waits until memory may be back
                view->m_bLoadWaiting = false;
                view->Invalidate(TRUE);
                next.push_back(load);
                continue;
            }
            const bool shown = view->MakePictureAgain();
            // A load made a new DICOM object
            load.pDicom = view->m_pDicomImage.get();
            if (!shown && view->IsShortOfMemory() && GiveBackPixels(view))
                GiveBackFreedMemory();
            if (shown || !view->IsShortOfMemory()) {
                made = made || shown;
            } else if (made) {
                // The panes made in this pass hold their full pixels until they have rested
                for (std::size_t j = i; j < waiting.size(); ++j)
                    next.push_back(j == i ? load : waiting[j]);
                view->m_bLoadWaiting = true;
                break;
            } else {
                // It says that memory is short until memory may be back
                next.push_back(load);
            }
        }
        m_waitingLoads.swap(next);
        if (HasLoadsWaiting())
            m_loadAgainTimer.start(kLoadAgainMs, this);
    } catch (...) {
        m_loadAgainTimer.stop();
        ReportSystemError(GetLastError(), "CMyFrameWnd::LoadWaitingPanes");
        // None goes on saying it is loading: each says why it shows no picture, until memory may be back
        for (const WaitingLoad& load : m_waitingLoads)
            if (CVantrelView* view = load.pView.data()) {
                view->m_bLoadWaiting = false;
                view->Invalidate(TRUE);
            }
    }
}
