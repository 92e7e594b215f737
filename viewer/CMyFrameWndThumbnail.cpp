// CMyFrameWnd: one thumbnail's series into one pane.

#include "viewer/CMyFrameWnd.h"

// Orvane
#include "platform/LastError.h"
#include "platform/ReportSystemError.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/CVantrelView.h"

void CMyFrameWnd::LoadKeyIntoView(CVantrelView* pView, const QString& key)
{
    try {
        if (!pView)
            return;
        const Records records = FindRecords(key);
        if (!records.pImage)
            return;
        pView->m_bSelected = 1;
        GiveRecords(pView, records);
        if (pView->GetDocument())
            pView->GetDocument()->m_strFilePath = key;
        pView->LoadImageIntoViewPort(FALSE);
        // As every load into a standing pane, also one that was empty; without a picture the
        // pane still names the image and says why it shows none
        ShowLoadedImage(pView);
        pView->m_bEraseBackground = 1;
        pView->SelectCurrentView();
    } catch (...) {
        ReportSystemError(GetLastError(), "CMyFrameWnd::LoadKeyIntoView");
    }
}
