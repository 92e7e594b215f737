// CMyFrameWnd: the single view, the series and image layouts, and loading a series into the
// panes.

#include "viewer/CMyFrameWnd.h"

// Qt

// Orvane
#include "state/CAppState.h"
#include "platform/MemoryTrim.h"
#include "platform/ReportSystemError.h"
#include "platform/CMultiDocTemplate.h"
#include "study/CImageInfo.h"
#include "study/CSeriesInfo.h"
#include "study/CStudyInfo.h"
#include "study/CxImageDCM.h"
#include "viewer/CFrameSplitterWnd.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/CVantrelView.h"
#include "viewer/GridGeometry.h"

// std
#include <algorithm>
#include <memory>
#include <vector>

// The grid is recorded as 0 x 0 and the old one kept as previous; every view goes, and one new
// view is built over a document that is reused, passed in, or new. It shows the active view's
// image at its zoom, or after a new study the records found for series key 0. The frame stays
// hidden from the hide until the end, so the old panes are never painted half-destroyed.
void CMyFrameWnd::DisplaySingleFrame(CVantrelDoc* pDoc)
{
    try {
        // No loop may go on over pictures and records about to be freed
        StopCineInAllViews();
        m_nPrevRows = m_nRows;
        m_nPrevCols = m_nCols;
        m_nRows = m_nCols = 0;
        hide();

        // What the active view showed, unless a new study starts from its first series
        CVantrelView* active = GetActiveView();
        // With no active view the new view starts at zoom 1.
        const float zoom = active ? active->m_fZoom : 1.0f;
        Records remembered;
        // The flag is consumed here, so only the first single view after a new study drops what
        // the active view showed; `remembered` then stays empty and the records of key 0 are
        // looked up instead.
        if (theApp.m_bNewStudyLoaded) {
            theApp.m_bNewStudyLoaded = 0;
        } else if (active) {
            remembered = Records{active->m_pPatient, active->m_pStudy, active->m_pSeries, active->m_pImage};
        }

        // The active view's document lives on while its view goes
        QPointer<CVantrelDoc> oldDocument = active ? active->GetDocument() : nullptr;
        // A document parented to its view would be deleted with it by Qt's parent ownership.
        // Detached, it outlives DestroyAllViews, and the QPointer still turns null if something
        // deletes it anyway.
        if (oldDocument && oldDocument->parent() == active)
            oldDocument->setParent(nullptr);
        DestroyAllViews();

        const QString key = theApp.GetSeriesKey(0);
        CVantrelDoc* document = pDoc;
        // The old document is reused only when it already names series key 0. An empty path never
        // matches, even against an empty key.
        if (!theApp.m_astrSeriesKeys.isEmpty() && oldDocument && !oldDocument->m_strFilePath.isEmpty()
            && oldDocument->m_strFilePath == key)
            document = oldDocument;
        if (!document)
            document = NewDocument();
        // A detached document that was not reused is deleted here, unless DestroyAllViews gave it
        // a parent, which then owns it.
        if (oldDocument && oldDocument != document && !oldDocument->parent())
            delete oldDocument.data();

        CVantrelView* view = NewView(document, this);
        m_pSingleView = view;
        SetActiveView(view);
        // Remembered records win only when they name an image. Otherwise key 0 is looked up; when
        // nothing is found the view has no image and gets a blank viewport below.
        GiveRecords(view, remembered.pImage ? remembered : FindRecords(key));
        // The document names the image its view shows
        document->OnOpenDocument(view->m_pImage ? view->m_pImage->m_strFilePath : key);

        if (view->m_pImage) {
            view->LoadImageIntoViewPort(FALSE);
        } else {
            view->CreateBlankViewPort();
        }
        view->m_fZoom = zoom;
        view->m_bEraseBackground = 0;
        view->m_bSelected = TRUE;
        view->m_sizePane = QSize(0, 0);
        // The overlay is drawn now for the first layout, and again once the series' window is
        // applied, since ShowSeriesWindow leaves the overlay to its caller.
        view->DrawImageInfoOverlay();
        // The layout is placed both before and after the frame is shown, so the view is sized both
        // while hidden and once visible.
        RecalcLayout();
        view->show();
        view->OnInitialUpdate();
        // A window chosen for the series (a presentation state's) is what the view shows
        ShowSeriesWindow(view);
        view->DrawImageInfoOverlay();
        show();
        RecalcLayout();
    } catch (...) {
        ReportSystemError(GetLastError(), "CMyFrameWnd::DisplaySingleFrame");
    }
}

// Fits the splitter to the frame, then focuses pane (0,0) and makes it active. Only in series
// layout is that pane erased and repainted; the image layout marks its blank panes itself in
// FillPanes. Both rebuilds hide the frame, and this shows it again.
void CMyFrameWnd::FinishRebuild(bool imageLayout)
{
    m_pSplitter->setGeometry(rect());
    m_pSplitter->RecalcLayout();
    CVantrelView* first = GetPane(0, 0);
    if (first) {
        first->setFocus(Qt::OtherFocusReason);
        SetActiveView(first);
        if (!imageLayout) {
            first->m_bEraseBackground = 1;
            first->Invalidate(TRUE);
        }
    }
    show();
}

void CMyFrameWnd::RebuildSplitter()
{
    try {
        // No loop may go on over pictures and records about to be freed
        StopCineInAllViews();
        hide();
        DestroyViewsPointers();
        // The client size is taken before any view goes; the pane sizes of the new grid are
        // derived from it.
        const QSize client = size();

        // Text and shape colours, and the patient and study, come from the active view or else
        // pane (0,0). Without either, the defaults below stay and the records of each key are
        // looked up on their own.
        CVantrelView* active = GetActiveView();
        if (!active)
            active = GetPane(0, 0);
        COLORREF textColour = 0x00FF00;
        COLORREF shapeColour = 0x00FF00;
        CPatientInfo* patient = nullptr;
        CStudyInfo* study = nullptr;
        if (active) {
            textColour = active->m_crTextColor;
            shapeColour = active->m_crShapeColor;
            patient = active->m_pPatient;
            study = active->m_pStudy;
            if (active->GetDocument())
                active->GetDocument()->ClearImageArray();
        }
        DestroyAllViews();
        RemoveDocumentsFromTemplate();
        m_bSeriesLayout = 1;

        // When the static splitter cannot be made, the frame is shown again with no panes and the
        // grid left as recorded.
        if (!m_pSplitter->CreateStatic(this, m_nRows, m_nCols, AFX_IDW_PANE_FIRST)) {
            show();
            return;
        }
        // All rows get one height and all columns one width, the pane size GridGeometry derives
        // from the client size and the recorded grid.
        const QSize pane = GridGeometry::PaneSize(client, GridGeometry::Grid{m_nRows, m_nCols});
        for (int r = 0; r < m_nRows; ++r)
            m_pSplitter->SetRowInfo(r, pane.height(), 0);
        for (int c = 0; c < m_nCols; ++c)
            m_pSplitter->SetColumnInfo(c, pane.width(), 0);
        m_pSplitter->setGeometry(rect());

        // The panes first, then their images decoded side by side, attached in pane order
        std::vector<CVantrelView*> loading;
        std::vector<CVantrelView*> blank;
        std::vector<CVantrelView*> order;
        // `s` walks theApp.m_astrSeriesKeys in row-major pane order. In a 2x2 grid with three
        // keys, panes (0,0), (0,1) and (1,0) take keys 0 to 2, and (1,1) is blank.
        qsizetype s = 0;
        bool created = true;
        // The break below leaves only the inner loop; `created` stops the outer one too.
        for (int r = 0; r < m_nRows && created; ++r) {
            for (int c = 0; c < m_nCols; ++c) {
                CVantrelDoc* document = NewDocument();
                CVantrelView* view = NewView(document, m_pSplitter);
                if (!m_pSplitter->CreateView(r, c, view)) {
                    delete view;
                    created = false;
                    break;
                }
                if (r == 0 && c == 0)
                    view->m_bSelected = 1;
                view->m_crTextColor = textColour;
                view->m_crShapeColor = shapeColour;
                view->m_sizePane = pane;
                order.push_back(view);
                if (s < theApp.m_astrSeriesKeys.size()) {
                    const QString path = theApp.m_astrSeriesKeys[s++];
                    document->OnOpenDocument(path);
                    Records records{patient, study, nullptr, nullptr};
                    // With a study, FindImage fills in the series and image of the path. A pane
                    // whose path is found nowhere joins neither list, so FillPanes shows it as an
                    // image without records.
                    if (study)
                        study->FindImage(path, records.pSeries, records.pImage);
                    else
                        records = FindRecords(path); // a view that never had a study
                    GiveRecords(view, records);
                    if (view->m_pImage)
                        loading.push_back(view);
                } else {
                    blank.push_back(view);
                }
            }
        }
        FillPanes(order, loading, blank, false);
        FinishRebuild(false);
    } catch (...) {
        // The exception path still refits and shows the frame through FinishRebuild.
        ReportSystemError(GetLastError(), "CMyFrameWnd::RebuildSplitter");
        // The frame is shown again whatever failed
        FinishRebuild(false);
    }
}

// `loading` is a subsequence of `order` in the same order, and `decoded[k]` belongs to
// `loading[k]` because the paths are built in that order. That is why one index, `next`, can walk
// both lists.
void CMyFrameWnd::FillPanes(const std::vector<CVantrelView*>& order, const std::vector<CVantrelView*>& loading,
                            const std::vector<CVantrelView*>& blank, bool imageLayout)
{
    QStringList paths;
    for (CVantrelView* view : loading)
        paths << view->m_pImage->m_strFilePath;
    // What the panes replaced held is back with the system before the new pictures are made
    GiveBackFreedMemory();
    // The images of all loading panes are decoded together, after the freed memory was given back,
    // so that each decode finds the room the old pictures held.
    std::vector<std::unique_ptr<CVantrelView::DecodedImage>> decoded = CVantrelView::DecodeImages(paths, FALSE);
    std::size_t next = 0;
    for (CVantrelView* view : order) {
        if (next < loading.size() && loading[next] == view) {
            view->AttachDecodedImage(std::move(decoded[next++]));
            ShowLoadedPane(view);
        } else if (std::find(blank.begin(), blank.end(), view) != blank.end()) {
            // A pane past the images
            view->CreateBlankViewPort();
            view->OnInitialUpdate();
            // Only the image layout repaints its blank panes here; in series layout FinishRebuild
            // erases and repaints pane (0,0) alone.
            if (imageLayout)
                view->Invalidate(TRUE);
        } else {
            // An image without records
            view->CreateBlankViewPort();
            ShowLoadedPane(view);
        }
    }
    // Only panes that took an image can be short of memory. WaitForMemory drops every earlier
    // wait, marks the short panes as loading and starts the kLoadAgainMs timer.
    WaitForMemory(loading);
}

// Pane i, counted row-major, shows image i of the active view's series; the image the view showed
// is not kept. When no view had a patient, the series of key 0 is used; with no series at all
// every pane is blank.
void CMyFrameWnd::RebuildSplitterForImageLayout()
{
    try {
        // No loop may go on over pictures and records about to be freed
        StopCineInAllViews();
        hide();
        DestroyViewsPointers();

        CVantrelView* active = GetActiveView();
        if (!active)
            active = GetPane(0, 0);
        COLORREF textColour = 0x00FF00;
        COLORREF shapeColour = 0x00FF00;
        Records remembered;
        if (active) {
            textColour = active->m_crTextColor;
            shapeColour = active->m_crShapeColor;
            // The image is deliberately left null, because each pane takes its own image from the
            // series.
            remembered = Records{active->m_pPatient, active->m_pStudy, active->m_pSeries, nullptr};
            if (active->GetDocument())
                active->GetDocument()->ClearImageArray();
        }
        if (!remembered.pPatient) {
            remembered = FindRecords(theApp.GetSeriesKey(0));
            remembered.pImage = nullptr;
        }
        DestroyAllViews();
        RemoveDocumentsFromTemplate();
        m_bSeriesLayout = 0;

        if (!m_pSplitter->CreateStatic(this, m_nRows, m_nCols, AFX_IDW_PANE_FIRST)) {
            show();
            return;
        }
        // Pane sizes come from the app's view area, not from this frame's current size.
        const QSize pane = GridGeometry::PaneSize(QSize(theApp.m_nViewAreaWidth, theApp.m_nViewAreaHeight),
                                                  GridGeometry::Grid{m_nRows, m_nCols});
        for (int r = 0; r < m_nRows; ++r)
            m_pSplitter->SetRowInfo(r, pane.height(), 0);
        for (int c = 0; c < m_nCols; ++c)
            m_pSplitter->SetColumnInfo(c, pane.width(), 0);
        m_pSplitter->setGeometry(rect());

        CSeriesInfo* series = remembered.pSeries;
        const int count = series ? series->GetImageCount() : 0;
        std::vector<CVantrelView*> loading;
        std::vector<CVantrelView*> blank;
        std::vector<CVantrelView*> order;
        bool created = true;
        int i = 0;
        for (int r = 0; r < m_nRows && created; ++r) {
            // `i` advances with every column. A 2x3 grid over a four-image series shows images 0
            // to 3 in the first row and in (1,0), leaving (1,1) and (1,2) blank.
            for (int c = 0; c < m_nCols; ++c, ++i) {
                CVantrelDoc* document = NewDocument();
                CVantrelView* view = NewView(document, m_pSplitter);
                if (!m_pSplitter->CreateView(r, c, view)) {
                    delete view;
                    created = false;
                    break;
                }
                if (r == 0 && c == 0) {
                    view->m_bSelected = 1;
                    // Pane (0,0) is made active while the grid is built, before its image is
                    // attached.
                    SetActiveView(view);
                }
                view->m_crTextColor = textColour;
                view->m_crShapeColor = shapeColour;
                view->m_sizePane = pane;
                order.push_back(view);
                CImageInfo* image = i < count ? series->GetImageAt(i) : nullptr;
                if (image) {
                    document->OnOpenDocument(image->m_strFilePath);
                    GiveRecords(view, Records{remembered.pPatient, remembered.pStudy, series, image});
                    loading.push_back(view);
                } else {
                    blank.push_back(view);
                }
            }
        }
        FillPanes(order, loading, blank, true);
        // When a pane could not be created, the frame is shown without FinishRebuild's refit and
        // focus.
        if (!created) {
            show();
            return;
        }
        FinishRebuild(true);
    } catch (...) {
        ReportSystemError(GetLastError(), "CMyFrameWnd::RebuildSplitterForImageLayout");
    }
}

// Loads the series of `key` into the existing panes without rebuilding them: the single view takes
// the key's image, and each grid pane i takes image i.
void CMyFrameWnd::LoadSeriesIntoViews(const QString& key)
{
    try {
        // No loop may go on over pictures and records about to be freed
        StopCineInAllViews();
        CVantrelView* view = GetSelectedView();
        if (!view)
            view = GetActiveView();
        const Records records = FindRecords(key);
        if (!records.pImage || !records.pSeries)
            return; // a key of no image of the study shows nothing new

        if (GetPaneRows() == 0) {
            // Nothing is reloaded when the single view already shows the DICOM file of `key`.
            if (!view || (view->m_pDicomImage && view->m_pDicomImage->GetFilePath() == key))
                return;
            GiveRecords(view, records);
            if (view->GetDocument())
                view->GetDocument()->m_strFilePath = key;
            view->LoadImageIntoViewPort(FALSE);
            ShowLoadedImage(view);
            return;
        }

        CSeriesInfo* series = records.pSeries;
        if (!view || series->GetImageCount() == 0)
            return;
        // What the panes showed goes before the series' pictures are made: a large image finds
        // the room they held
        const std::vector<CVantrelView*> panes = GetPanes();
        // Earlier waits are about pictures that are about to go, so they are dropped and their
        // timer stopped.
        m_waitingLoads.clear();
        m_loadAgainTimer.stop();
        // Every pane releases its picture before the new ones are decoded; GiveBackFreedMemory
        // then returns that room to the system.
        for (CVantrelView* pane : panes)
            pane->ReleaseImage();
        GiveBackFreedMemory();
        // The panes' images decoded side by side, attached in pane order
        QStringList paths;
        // A path is added only for panes that have an image in the series, so the paths stay in
        // pane order with no gaps.
        for (std::size_t p = 0; p < panes.size(); ++p)
            if (CImageInfo* image = series->GetImageAt(int(p)))
                paths << image->m_strFilePath;
        std::vector<std::unique_ptr<CVantrelView::DecodedImage>> decoded = CVantrelView::DecodeImages(paths, FALSE);
        int i = 0;
        std::size_t next = 0;
        for (CVantrelView* pane : panes) {
            CImageInfo* image = series->GetImageAt(i++);
            if (image) {
                GiveRecords(pane, Records{records.pPatient, records.pStudy, series, image});
                // `next` pairs each imaged pane with its decoded result in order. A null is
                // attached when fewer results came back than images were asked for.
                pane->AttachDecodedImage(next < decoded.size() ? std::move(decoded[next++]) : nullptr);
                if (pane->GetDocument())
                    pane->GetDocument()->m_strFilePath = image->m_strFilePath;
                ShowLoadedImage(pane);
            } else {
                pane->CreateBlankViewPort();
                // A press begun on the old image is dropped, so it goes no further on the blank
                // pane.
                pane->m_bMouseDown = FALSE;
                pane->Invalidate(TRUE);
                pane->OnInitialUpdate();
            }
        }
        // All panes are checked, and any that found no memory wait to be made again after the
        // rest.
        WaitForMemory(panes);
    } catch (...) {
    }
}
