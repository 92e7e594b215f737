#pragma once
// A viewport grid frame of 800 x 600 in a host widget, as the child frame holds it, and a new
// study shown in its single view as the study loader shows it.

// Qt
#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

// Orvane
#include "app/COstrevanApp.h"
#include "viewer/CMyFrameWnd.h"

// A grid frame of 800 x 600 inside a host widget, as the child frame holds it
struct GridUnderTest
{
    GridUnderTest()
    {
        host.resize(800, 600);
        frame = new CMyFrameWnd(&host);
        frame->setGeometry(0, 0, 800, 600);
        frame->OnCreateClient(nullptr);
        host.show();
        theApp.m_nViewAreaWidth = 800;
        theApp.m_nViewAreaHeight = 600;
    }
    QWidget host;
    CMyFrameWnd* frame = nullptr;
};

// Shows a new study in one view, as the study loader does
inline void ShowNewStudy(CMyFrameWnd* frame, const QStringList& keys, int layoutMode)
{
    theApp.m_astrSeriesKeys = keys;
    theApp.m_nLayoutMode = layoutMode;
    theApp.m_bNewStudyLoaded = 1;
    frame->DisplaySingleFrame(nullptr);
    QCoreApplication::processEvents();
}

