// CVantrelView: pointer input (selection, window/level, zoom and pan drags, the eraser, the
// magnifier's hand-over) and drawing shapes with the mouse.

#include "viewer/CVantrelView.h"

// Qt
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimerEvent>

// std
#include <algorithm>
#include <cmath>

// Orvane
#include "annotation/CShapeArrowLine.h"
#include "annotation/CShapeCanvas.h"
#include "annotation/CShapeCircle.h"
#include "annotation/CShapeCobbAngle.h"
#include "annotation/CShapeCurve.h"
#include "annotation/CShapeEllipse.h"
#include "annotation/CShapeLine.h"
#include "annotation/CShapeLineAngle.h"
#include "annotation/CShapeLineLength.h"
#include "annotation/CShapeProbe.h"
#include "annotation/CShapeRectangle.h"
#include "annotation/CShapeText.h"
#include "state/CAppState.h"
#include "platform/CxImage.h"
#include "platform/ReportSystemError.h"
#include "study/CSeriesInfo.h"
#include "study/CxImageDCM.h"
#include "state/ToolState.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/RenderWindow.h"
#include "viewer/ThumbnailIndex.h"
#include "viewer/ViewOrientation.h"

namespace {

// The program's own pointers: window/level (532) and pan (235)
const Qt::CursorShape kWindowLevelCursor = Qt::SizeAllCursor;
const Qt::CursorShape kPanCursor = Qt::ClosedHandCursor;

// Id that OnTimer receives when the click timer fires. timerEvent maps the timer's own id to it,
// so OnTimer can keep dispatching on an id.
constexpr UINT kClickTimer = 1031;

// Reads buttons() (the buttons held after the event), not button(). On a press the pressed button
// is in the set. On a release it has already gone, so a plain left release yields no MK_LBUTTON.
// Shift and Control become MK_SHIFT and MK_CONTROL; other modifiers are dropped.
UINT MouseFlags(const QMouseEvent* event)
{
    UINT flags = 0;
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

CDoublePoint ToDouble(QPoint p)
{
    return CDoublePoint(p.x(), p.y());
}

// Truncates toward zero and clamps to ±1e9 so the cast to int cannot overflow; NaN or infinity
// gives 0. Example: -3.7 gives -3, and 2.5e12 gives 1000000000.
int TruncToInt(double v)
{
    return std::isfinite(v) ? int(std::clamp(std::trunc(v), -1.0e9, 1.0e9)) : 0;
}

// Exact, case-sensitive match: "ct" or "CT " is neither.
bool IsCtOrMr(const QString& modality)
{
    return modality == QLatin1String("CT") || modality == QLatin1String("MR");
}

} // namespace

// --- Events ---------------------------------------------------------------------------------

void CVantrelView::mousePressEvent(QMouseEvent* event)
{
    // The right button goes to the view's own handlers; middle and extra buttons fall through to
    // the base class unchanged.
    if (event->button() == Qt::RightButton) {
        OnRButtonDown(MouseFlags(event), event->position().toPoint());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        CZoomView::mousePressEvent(event);
        return;
    }
    OnLButtonDown(MouseFlags(event), event->position().toPoint());
    // The view keeps the moves and the release of its press
    event->accept();
}

// Every move goes to OnMouseMove. Whether the left button is held is decided there from
// MK_LBUTTON, not from the press state.
void CVantrelView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(MouseFlags(event), event->position().toPoint());
    event->accept();
}

void CVantrelView::mouseReleaseEvent(QMouseEvent* event)
{
    // The right release is accepted before OnRButtonUp runs, so an exception thrown there does not
    // leave it unaccepted.
    if (event->button() == Qt::RightButton) {
        event->accept();
        OnRButtonUp(MouseFlags(event), event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        CZoomView::mouseReleaseEvent(event);
        return;
    }
    OnLButtonUp(MouseFlags(event), event->position().toPoint());
    event->accept();
}

// Routes by timer id: the click timer to OnTimer, the give-back timer to GiveBackFullPictures, and
// any other timer to the base class.
void CVantrelView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_clickTimer.timerId())
        OnTimer(kClickTimer);
    else if (event->timerId() == m_giveBackTimer.timerId())
        GiveBackFullPictures();
    else
        CZoomView::timerEvent(event);
}

// Stopped on its first tick, so each press in OnLButtonDown yields one full repaint, one
// double-click interval later. A new press restarts the interval. Exceptions are swallowed here.
void CVantrelView::OnTimer(UINT nIDEvent)
{
    try {
        if (nIDEvent == kClickTimer) {
            m_clickTimer.stop();
            Invalidate(TRUE);
        }
    } catch (...) {
    }
}

// --- Helpers --------------------------------------------------------------------------------

void CVantrelView::UpdateToolCursor()
{
    // The arrow shows unless both press flags are set. The order of the checks is the priority.
    // Example: with pan and window/level both on, the pan pointer wins. With a shape tool but
    // annotations hidden, the window/level pointer (or the arrow) shows instead of the crosshair.
    if (!m_bLButtonDown || !m_bMouseDown) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (g_bPanMode)
        setCursor(kPanCursor);
    else if (g_bZoomMode || !g_bToolActive)
        setCursor(Qt::UpArrowCursor);
    else if (m_nDrawShape == PROBE)
        setCursor(Qt::BlankCursor);
    else if (m_nDrawShape != 0 && !g_bAnnotationsHidden)
        setCursor(Qt::CrossCursor);
    else if (g_bWindowLevelMode)
        setCursor(kWindowLevelCursor);
    else
        setCursor(Qt::ArrowCursor);
}

int CVantrelView::GetThumbnailIndex() const
{
    return ThumbnailIndexOf(theApp.m_astrSeriesKeys, m_pSeries, m_pImage);
}

// Client position to image pixels: remove the pan offset, add the scroll position, then divide by
// the shape zoom. Example: point (210,110), pan (10,10), scroll (0,0), zoom 2 gives (100,50). A
// zoom that is zero, negative, NaN or infinite gives (0,0) rather than a division.
CDoublePoint CVantrelView::ClientToShapePoint(const CDoublePoint& point) const
{
    const float zoom = GetShapeZoom();
    if (!(zoom > 0.0f) || !std::isfinite(zoom))
        return CDoublePoint(0, 0);
    const QPoint scroll = GetScrollPosition();
    return CDoublePoint((point.x - m_ptPanOffset.x() + scroll.x()) / zoom, (point.y - m_ptPanOffset.y() + scroll.y()) / zoom);
}

// Clears the drawing pointer of every grid pane, and of the single view, that still points at this
// shape, so no view keeps a pointer to it once it leaves the array. It only compares addresses. A
// null grid or a null shape does nothing.
void CVantrelView::ForgetDrawingShape(const CShapeCollection* pShape)
{
    CMyFrameWnd* grid = GetGridFrame();
    if (!grid || !pShape)
        return;
    std::vector<CVantrelView*> views = grid->GetPanes();
    if (CVantrelView* single = grid->GetSingleView())
        views.push_back(single);
    for (CVantrelView* view : views) {
        if (view->m_pDrawingShape != pShape)
            continue;
        view->m_pDrawingShape = nullptr;
        // A Cobb angle whose first line went has no second stage
        view->m_nCobbStage = 0;
    }
}

// Ownership passes only when the shape being drawn is the one this view owns; afterwards both
// pointers are null. A drawing shape owned by the grid's array, such as a Cobb first line, yields
// null and both pointers stay as they were.
std::unique_ptr<CShapeCollection> CVantrelView::TakeDrawingShape()
{
    if (!m_pOwnedShape || m_pOwnedShape.get() != m_pDrawingShape)
        return nullptr;
    m_pDrawingShape = nullptr;
    return std::move(m_pOwnedShape);
}

// Frees the owned shape only when it is the one in progress. A drawing shape that lives in the
// grid's array is just forgotten here, never destroyed.
void CVantrelView::DropDrawingShape()
{
    if (m_pOwnedShape && m_pOwnedShape.get() == m_pDrawingShape)
        m_pOwnedShape.reset();
    m_pDrawingShape = nullptr;
}

// Client point against the image's device extent placed at the pan offset; left and top are
// inclusive, right and bottom exclusive. Example: pan (10,20) and extent 100×50 accept x in
// [10,110) and y in [20,70).
bool CVantrelView::IsInImage(const CDoublePoint& point) const
{
    const QSize extent = GetTotalDeviceSize();
    const double left = m_ptPanOffset.x(), top = m_ptPanOffset.y();
    return point.x >= left && point.y >= top && point.x < left + extent.width() && point.y < top + extent.height();
}

void CVantrelView::StoreShapeOriginalPoints(CShapeCollection& shape) const
{
    // The view's own orientation, as its picture shows it; in image pixels, so that the shape
    // comes back exactly where it is now whatever the zoom
    const ViewOrientation o = GetOrientation();
    Orientation::StoreShape(shape, o, Orientation::DisplayedSize(o, FullDisplayedSize()));
}

// Tags the shape with this view's image key and stores its points in image orientation, then the
// grid's array takes ownership. Without a grid the shape is destroyed when this returns.
void CVantrelView::RegisterShape(std::unique_ptr<CShapeCollection> pShape)
{
    CMyFrameWnd* grid = GetGridFrame();
    if (!grid || !pShape)
        return;
    pShape->SetImageKey(m_strImageKey);
    StoreShapeOriginalPoints(*pShape);
    grid->m_arrShapes.push_back(std::move(pShape));
}

void CVantrelView::GiveSpacing(CShapeCollection& shape)
{
    // Pixel Spacing (an enhanced image's in its functional groups), else Imager Pixel Spacing:
    // the spacing the view's scales use too, so that a length agrees with the scale beside it.
    // Kept along the image's own axes, as the shape's saved points are (the drawing that
    // measures swaps it in a view turned by a quarter); known only when an attribute gave it.
    // The frame's own, on an image whose frames differ: the text, made once, keeps what the
    // shape was drawn over
    double spacing[2] = {1.0, 1.0};
    // spacing keeps its 1.0 defaults unless the image supplies one; the returned flag says which
    // happened.
    const BOOL known = m_pDicomImage ? m_pDicomImage->GetMeasurementSpacing(spacing, m_nCurrentFrame) : FALSE;
    // The first argument records whether the spacing is real (1) or the placeholder (0).
    shape.SetPixelSpacing(known ? 1 : 0, spacing[0], spacing[1]);
    // Without a DICOM image the measurement scale is 1.
    shape.SetScale(m_pDicomImage ? m_pDicomImage->m_dMeasureScale : 1.0);
}

// With bAlways every unfinished angle is abandoned. Without it, a line angle is abandoned only
// when the tool changed or the view now shows another image than the one its vertex was set on. A
// Cobb angle is abandoned only when the tool changed. Repaints only if something was dropped.
void CVantrelView::DropUnfinishedAngles(bool bAlways)
{
    try {
        bool dropped = false;
        if (m_nAngleClicks != 0 && (bAlways || m_nDrawShape != LINEANGLE || m_pAngleImage != m_pImage)) {
            // Its start and vertex were never a shape
            m_nAngleClicks = 0;
            dropped = true;
        }
        CMyFrameWnd* grid = GetGridFrame();
        if (m_nCobbStage != 0 && (bAlways || m_nDrawShape != COBBANGLE)) {
            m_nCobbStage = 0;
            // Its first line is in the array already, under the image it was drawn on
            if (grid && dynamic_cast<CShapeCobbAngle*>(m_pDrawingShape)) {
                auto& shapes = grid->m_arrShapes;
                for (auto it = shapes.begin(); it != shapes.end(); ++it) {
                    if (it->get() != m_pDrawingShape)
                        continue;
                    // Moved out before erasing, so the shape stays alive while the other views are
                    // cleared and repainted; it is destroyed at the end of this block. The break
                    // follows because erase invalidates the iterator.
                    std::unique_ptr<CShapeCollection> cobb = std::move(*it);
                    shapes.erase(it);
                    ForgetDrawingShape(cobb.get());
                    grid->InvalidateViewsOfImage(cobb->GetImageKey());
                    break;
                }
            }
            m_pDrawingShape = nullptr;
            dropped = true;
        }
        if (dropped)
            Invalidate(FALSE);
    } catch (...) {
        ReportSystemError(GetLastError(), "CVantrelView::DropUnfinishedAngles");
    }
}

// Returns the drawing shape only while it is still in the array, is a Cobb angle and belongs to
// the image this view shows now. A shape found under another key gives null at once, without
// searching further.
CShapeCollection* CVantrelView::CobbAngleInArray() const
{
    // The first line may have been erased meanwhile, or the view may show another image
    CMyFrameWnd* grid = GetGridFrame();
    if (!grid || !m_pDrawingShape)
        return nullptr;
    for (const std::unique_ptr<CShapeCollection>& shape : grid->m_arrShapes)
        if (shape.get() == m_pDrawingShape)
            return dynamic_cast<CShapeCobbAngle*>(shape.get()) && shape->GetImageKey() == m_strImageKey ? shape.get()
                                                                                                         : nullptr;
    return nullptr;
}

// --- Press ----------------------------------------------------------------------------------

void CVantrelView::OnLButtonDown(UINT nFlags, QPoint point)
{
    // Ignored while cine plays, when the active view (or this view, without a grid) has no image,
    // or when this pane has no study. Each of these returns before any state changes.
    try {
        CMyFrameWnd* grid = GetGridFrame();
        if (m_bCineRunning)
            return;
        CVantrelView* active = grid ? grid->GetActiveView() : this;
        if (!active || !active->m_pImage)
            return;
        if (!m_pStudy)
            return; // an empty pane selects nothing
        // The thumbnail is selected and the reduced image is used before the angle checks, so even
        // a press that ends early updates both.
        SelectThumbnail(GetThumbnailIndex());
        UseReducedImage();
        // The angle's second arm ends with the release; an angle the tool left behind ends
        // here, so that the pane takes the press
        if (m_nAngleClicks != 0 && m_nDrawShape == LINEANGLE)
            return;
        DropUnfinishedAngles(false);

        // OnLButtonUp reads this as whether the stroke had a press; it is cleared for every pane
        // there.
        m_bLButtonDown = 1;
        setFocus(Qt::MouseFocusReason);
        if (grid)
            grid->SetActiveView(this);
        // Each press begins a fresh curve; the one owned from the last stroke is freed.
        if (m_nDrawShape == FREEHANDDRAW)
            DropDrawingShape(); // a new curve starts
        const bool drawing = m_nDrawShape != 0 && !g_bAnnotationsHidden;
        if (drawing) {
            // A press outside the image returns before m_bMouseDown is set. The moves of this
            // stroke then draw nothing, and the zero start stops MakeShapeOnRelease.
            if (!IsInImage(ToDouble(point))) {
                // Marks the stroke as one that makes nothing
                m_ptStart = CDoublePoint(0, 0);
                return;
            }
        }
        m_ptDragLast = ToDouble(point);
        if (g_bPanMode)
            m_ptDragLast = CDoublePoint(point.x() - m_ptPanOffset.x(), point.y() - m_ptPanOffset.y());
        m_nPressFlags = nFlags;
        m_ptPress = point;
        // Restarted on each press; OnTimer repaints once the double-click interval passes.
        m_clickTimer.start(QApplication::doubleClickInterval(), this);
        m_bMouseDown = TRUE;
        UpdateToolCursor();

        if (drawing) {
            SetUpShapePoints(point);
        } else if (g_bMagnifierMode) {
            if (grid)
                grid->SetActiveView(this);
            OnMagnifierPress(nFlags, point);
        } else if (!g_bPanMode) {
            m_ptDragLast = ToDouble(point);
        }
        // The eraser runs in addition to the branch above, so with a shape tool also chosen the
        // press starts a stroke and erases.
        if (g_bEraseMode && grid)
            EraseShapeAt(point);
        SelectPane();
        Invalidate(TRUE);
    } catch (...) {
        ReportSystemError(GetLastError(), "CVantrelView::OnLButtonDown");
    }
}

// The second drag of a Cobb angle moves only its second line's points; the first line's start and
// end stay. Every other press collapses all points onto the press, so a release without movement
// has start equal to end and makes nothing.
void CVantrelView::SetUpShapePoints(QPoint point)
{
    const CDoublePoint p = ToDouble(point);
    if (m_nCobbStage == 1 && m_nDrawShape == COBBANGLE) {
        m_ptThird = m_ptFourth = p;
        return;
    }
    m_ptStart = m_ptEnd = m_ptThird = m_ptFourth = m_ptMove = p;
    if (m_nDrawShape == TEXTOUT) {
        // A press while the edit is open only completes that text
        if (IsTextEditOpen())
            CloseTextEdit();
        else
            m_bTextStarted = 1;
    }
}

// The centre of the clicked pixel is mapped to image pixels. Only shapes of this view's image are
// tested; an empty image key matches none. Each shape is oriented for this view before its hit
// test. The first hit is removed and the loop stops, since erase invalidates the iterator. Every
// view of the image repaints even when nothing was hit.
void CVantrelView::EraseShapeAt(QPoint point)
{
    CMyFrameWnd* grid = GetGridFrame();
    // The middle of the pixel clicked, which at any zoom lies in the pixel the shapes draw
    const CDoublePoint p = ClientToShapePoint(CDoublePoint(point.x() + 0.5, point.y() + 0.5));
    const float zoom = GetShapeZoom();
    auto& shapes = grid->m_arrShapes;
    for (auto it = shapes.begin(); it != shapes.end(); ++it) {
        CShapeCollection* shape = it->get();
        if (!shape || m_strImageKey.isEmpty() || shape->GetImageKey() != m_strImageKey)
            continue;
        OrientShape(*shape);
        if (!shape->HitTest(&p, zoom))
            continue;
        // Cleared while the shape still exists, so no pane can hold its address after the erase
        // below destroys it.
        ForgetDrawingShape(shape);
        shapes.erase(it);
        break;
    }
    Invalidate(TRUE);
    grid->InvalidateViewsOfImage(m_strImageKey);
}

// In a grid, meaning not the -1 × -1 layout, every other pane loses its selection and its open
// text edit, and repaints. In layout mode 2 each other pane also switches to the reduced image.
// This pane always ends selected.
void CVantrelView::SelectPane()
{
    CMyFrameWnd* grid = GetGridFrame();
    if (grid && !(grid->m_nRows == -1 && grid->m_nCols == -1)) {
        for (CVantrelView* pane : grid->GetPanes()) {
            if (pane == this)
                continue;
            if (theApp.m_nLayoutMode == 2)
                pane->UseReducedImage();
            if (pane->m_bSelected) {
                pane->m_bSelected = 0;
                pane->CloseTextEdit();
                pane->Invalidate(TRUE);
            }
        }
    }
    m_bSelected = 1;
}

// --- Moves ----------------------------------------------------------------------------------

void CVantrelView::OnMouseMove(UINT nFlags, QPoint point)
{
    // Moves are ignored until images are loaded, and while the view lacks an image, series or
    // study.
    if (!theApp.m_bImagesLoaded)
        return;
    // The move that follows the Study List's double click is no drag
    if (theApp.m_bStudyListDblClk == 1) {
        theApp.m_bStudyListDblClk = 0;
        return;
    }
    if (!m_pImage || !m_pSeries || !m_pStudy)
        return;
    try {
        const bool held = (nFlags & MK_LBUTTON) != 0;
        // The magnifier takes every move, held or not, before any other mode.
        if (g_bMagnifierMode) {
            OnMagnifierMove(nFlags, point);
            return;
        }
        // Window/level needs an active tool as well as the held button.
        if (held && g_bToolActive && g_bWindowLevelMode) {
            WindowLevelDrag(point);
            return;
        }
        // The previous drag position in whole pixels, used by both zoom branches below.
        const QPoint last(TruncToInt(m_ptDragLast.x), TruncToInt(m_ptDragLast.y));
        // With no tool active a held drag zooms. The branch does not return, so the pan and
        // drawing checks below still run for the same move.
        if (held && !g_bToolActive && m_bLButtonDown) {
            m_bZoomPanChanged = 1;
            ZoomDragStep(point, last);
        }
        if (g_bPanMode && held && m_bLButtonDown) {
            setCursor(kPanCursor);
            // The new offset is the pointer minus the press stored relative to the old offset, so
            // the image follows the pointer one to one. Other viewports pan too.
            m_ptPanOffset = QPoint(TruncToInt(point.x() - m_ptDragLast.x), TruncToInt(point.y() - m_ptDragLast.y));
            m_bViewAdjusted = 1;
            m_bZoomPanChanged = 1;
            PanImageInOtherViewPort();
            Invalidate(FALSE);
            return;
        }
        if (m_nDrawShape != 0 && !g_bAnnotationsHidden) {
            DrawOnMouseMove(nFlags, point);
        } else if (g_bZoomMode && held && m_bLButtonDown) {
            ZoomDragStep(point, last);
        }
    } catch (...) {
    }
}

// Only the vertical move decides: a smaller y than the last position zooms in, anything else
// (including no vertical move) zooms out. The last position is then updated so the next step
// measures from here.
void CVantrelView::ZoomDragStep(QPoint point, QPoint last)
{
    setCursor(Qt::UpArrowCursor);
    m_bEraseBackground = 0;
    // Up zooms in
    if (point.y() < last.y())
        DragZoomIn(point, last);
    else
        DragZoomOut(point, last);
    ZoomImagesInOtherViewPort();
    m_ptDragLast = ToDouble(point);
    Invalidate(FALSE);
}

// Returns when there is no document file. m_bViewAdjusted is set before the image check, so a view
// without an image still counts as adjusted.
void CVantrelView::WindowLevelDrag(QPoint point)
{
    if (!m_pDocument || m_pDocument->m_strFilePath.isEmpty())
        return;
    m_bViewAdjusted = 1;
    if (!m_pImage || !m_pDicomImage)
        return;
    setCursor(kWindowLevelCursor);
    const float factor = m_fWindowLevelFactor;
    // Each step uses the truncated absolute movement times the factor; the direction supplies the
    // sign.
    const double dx = std::trunc(std::fabs(point.x() - m_ptDragLast.x));
    const double dy = std::trunc(std::fabs(point.y() - m_ptDragLast.y));
    // Right widens the window, down raises the level
    float width = m_pDocument->m_fWindowWidth;
    float centre = m_pDocument->m_fWindowCenter;
    width = point.x() > m_ptDragLast.x ? float(width + dx * factor) : float(width - dx * factor);
    centre = point.y() > m_ptDragLast.y ? float(centre + dy * factor) : float(centre - dy * factor);
    // Example: factor 2, width 400, centre 40, moving from (100,100) to (103,98) gives dx 3 and dy
    // 2, so width 406 and centre 36. Width never drops below 1, and the centre stays within the
    // document's minimum and maximum values.
    if (width < 1.0f)
        width = 1.0f;
    if (centre > float(m_pDocument->m_nMaxValue))
        centre = float(m_pDocument->m_nMaxValue);
    if (centre < float(m_pDocument->m_nMinValue))
        centre = float(m_pDocument->m_nMinValue);
    m_pDocument->m_fWindowWidth = width;
    m_pDocument->m_fWindowCenter = centre;
    DrawWindowLevelText();
    const RenderWindow window = ToRenderWindow(width, centre);
    // The float window becomes the integer window used for rendering. The series stores it and the
    // other viewports apply it.
    RenderWithWindowLevel(window.nWidth, window.nCentre);
    ApplyViewTransforms();
    if (m_pSeries) {
        m_pSeries->SetWindowChanged(TRUE);
        m_pSeries->SetWindow(width, centre);
        ApplyWW_WLInOtherViewPort();
    }
    m_ptDragLast = ToDouble(point);
    Invalidate(FALSE);
}

// Any upward step counts as at least 10 pixels. Example: a 4-pixel move with step 0.01 adds 10 ×
// 0.5 × 0.01 = 0.05 to the zoom. Zooming in clears the floor that DragZoomOut sets.
void CVantrelView::DragZoomIn(const QPoint& current, const QPoint& last)
{
    try {
        if (!m_pDisplayImage)
            return;
        m_bMinZoomReached = 0;
        int d = last.y() - current.y();
        if (d < 10)
            d = 10;
        m_fZoom += float(d * 0.5 * m_dZoomStep);
        const QSize before = GetTotalDeviceSize();
        SetZoomScrollSizes(GetZoomedImageSize());
        m_bViewAdjusted = 1;
        const QSize after = GetTotalDeviceSize();
        // The image grows about its centre
        m_ptPanOffset -= QPoint((after.width() - before.width()) / 2, (after.height() - before.height()) / 2);
        Invalidate(FALSE);
    } catch (...) {
    }
}

// Once the floor has been reached, further zoom-out does nothing until a zoom-in clears the flag.
void CVantrelView::DragZoomOut(const QPoint& current, const QPoint& last)
{
    try {
        if (!m_pDisplayImage || m_bMinZoomReached)
            return;
        int d = last.y() - current.y();
        // Any step here counts as at least 10 pixels downward. A d above -10 (including an upward
        // d, which ZoomDragStep sends here when the move goes sideways) becomes -10.
        if (d > -10)
            d = -10;
        double zoom = m_fZoom + d * 0.5 * m_dZoomStep;
        const double width = DisplayedSize().width();
        if (width <= 0)
            return;
        // Never narrower than 150 pixels
        if (width * zoom < 150.0) {
            m_bMinZoomReached = 1;
            zoom = 150.0 / width;
        }
        m_fZoom = float(zoom);
        m_bViewAdjusted = 1;
        const QSize before = GetTotalDeviceSize();
        SetZoomScrollSizes(GetZoomedImageSize());
        const QSize after = GetTotalDeviceSize();
        // The offset moves by half the shrink, so the centre stays put.
        m_ptPanOffset += QPoint((before.width() - after.width()) / 2, (before.height() - after.height()) / 2);
        // The bands the smaller image leaves are black in the next paint, which composes the
        // whole pane
    } catch (...) {
    }
}

// Angles the current tool or image no longer matches are dropped first. The pending arm of a line
// angle follows the pointer even with no button held. Everything else needs the left button, and,
// outside the second Cobb stage, a press that began inside the image.
void CVantrelView::DrawOnMouseMove(UINT nFlags, QPoint point)
{
    const CDoublePoint p = ToDouble(point);
    DropUnfinishedAngles(false);
    // The angle's second arm follows the pointer, with or without a button
    if (m_nAngleClicks == 1 && m_nDrawShape == LINEANGLE) {
        m_ptMove = m_ptThird = p;
        Invalidate(FALSE);
        return;
    }
    if (!(nFlags & MK_LBUTTON))
        return;
    if (m_nCobbStage == 1 && m_nDrawShape == COBBANGLE) {
        try {
            m_ptCobbMove = m_ptFourth = p;
            Invalidate(FALSE);
        } catch (...) {
            ReportSystemError(GetLastError(), "CVantrelView::OnMouseMove, m_nDrawShape == COBBANGLE");
        }
        return;
    }
    if (!m_bMouseDown)
        return;
    if (m_nDrawShape != PROBE)
        setCursor(Qt::CrossCursor);
    // Names the case in an error report; the default covers LINEARROW, which the ternary below
    // leaves unchanged.
    const char* where = "CVantrelView::OnMouseMove, case LINEARROW";
    try {
        switch (m_nDrawShape) {
        case LINE:
            where = "CVantrelView::OnMouseMove, case LINE";
            if (m_ptEnd.x < 0 || m_ptEnd.y < 0)
                return;
            m_ptEnd = p;
            break;
        case ELLIPSE:
        case CIRCLE:
        case LINEARROW:
        case LINELENGTH:
        case LINEANGLE:
            where = m_nDrawShape == ELLIPSE      ? "CVantrelView::OnMouseMove, case ELLIPSE"
                    : m_nDrawShape == CIRCLE     ? "CVantrelView::OnMouseMove, case CIRCLE"
                    : m_nDrawShape == LINELENGTH ? "CVantrelView::OnMouseMove, case LINELENGTH"
                    : m_nDrawShape == LINEANGLE  ? "CVantrelView::OnMouseMove, case LINEANGLE"
                                                 : where;
            // The shape's end and the preview point both follow the pointer.
            m_ptMove = m_ptEnd = p;
            break;
        case PROBE:
            // The readout follows the pointer; the stroke's end stays
            m_ptMove = p;
            break;
        case TEXTOUT:
            where = "CVantrelView::OnMouseMove, case TEXTOUT";
            if (!m_bTextStarted)
                return;
            m_ptMove = m_ptEnd = p;
            break;
        case FREEHANDDRAW: {
            where = "CVantrelView::OnMouseMove, case FREEHANDDRAW";
            m_ptEnd = p;
            // Points are added only to the curve this view owns; otherwise a new curve is begun
            // and taken over.
            if (auto* curve = dynamic_cast<CShapeCurve*>(m_pDrawingShape); curve && curve == m_pOwnedShape.get()) {
                curve->AddPoint(&m_ptEnd);
            } else {
                // Points go in at the head: a curve begun with (start, start) and the first
                // move added keeps every point in order (begun with (start, end), its first
                // point would join the third)
                const int one = 1;
                auto stroke = std::make_unique<CShapeCurve>(&m_ptStart, &m_ptStart, &m_crShapeColor, &one);
                stroke->AddPoint(&m_ptEnd);
                stroke->SetEndPoint(m_ptEnd);
                m_pOwnedShape = std::move(stroke);
                m_pDrawingShape = m_pOwnedShape.get();
            }
            break;
        }
        case COBBANGLE:
            where = "CVantrelView::OnMouseMove, case COBBANGLE";
            // The first Cobb stage clears the second-stage move point, and only the first line's
            // end moves.
            m_ptCobbMove = CDoublePoint(0, 0);
            m_ptMove = m_ptEnd = p;
            break;
        default:
            return;
        }
        Invalidate(FALSE);
    } catch (...) {
        ReportSystemError(GetLastError(), where);
    }
}

// Draws the shape in progress as a temporary object in client coordinates at zoom 1; nothing is
// added to the grid's array. It returns when there is no canvas or tool, or annotations are
// hidden. The Cobb preview is green and the plain line red; every other preview takes the shape
// colour.
void CVantrelView::DrawShapeOnMouseMove(CShapeCanvas* pDC)
{
    if (!pDC || m_nDrawShape == 0 || g_bAnnotationsHidden)
        return;
    try {
        const COLORREF colour = m_crShapeColor;
        const int one = 1;
        // Temporary shapes hold client positions and are drawn at zoom 1; an angle's arms only
        // over the image they were begun on
        if (m_nAngleClicks == 1 && m_nDrawShape == LINEANGLE) {
            if (m_pAngleImage != m_pImage)
                return;
            CShapeLineAngle angle(&m_ptStart, &m_ptEnd, &colour, &one);
            angle.SetEndPoint(m_ptThird);
            angle.Draw(pDC, 0, 1.0f);
            return;
        }
        if (!m_bMouseDown)
            return;
        if (m_nCobbStage == 1 && m_nDrawShape == COBBANGLE) {
            // Second stage: the first line runs from its start (kept in m_ptMove on release) to
            // m_ptFirstLineEnd, and the second from the third point to the fourth.
            CShapeCobbAngle cobb(&m_ptMove, &m_ptFirstLineEnd, &m_ptThird, &m_ptFourth, &colour, &one);
            cobb.Draw(pDC, 0, 1.0f);
            return;
        }
        switch (m_nDrawShape) {
        case ELLIPSE:
            CShapeEllipse(&m_ptStart, &m_ptEnd, &colour, &one).Draw(pDC, 0, 1.0f);
            break;
        case CIRCLE:
            CShapeCircle(&m_ptStart, &m_ptEnd, &colour, &one).Draw(pDC, 0, 1.0f);
            break;
        case LINEARROW:
            CShapeArrowLine(&m_ptStart, &m_ptMove, &colour, &one).Draw(pDC, 0, 1.0f);
            break;
        case LINELENGTH:
            // A plain line: the length is shown once the shape is made
            CShapeLine(&m_ptStart, &m_ptMove, &colour, &one).Draw(pDC, 0, 1.0f);
            break;
        case TEXTOUT:
            if (m_bTextStarted)
                CShapeRectangle(&m_ptStart, &m_ptEnd, &colour, &one).Draw(pDC, 0, 1.0f);
            break;
        case LINEANGLE:
            CShapeLineAngle(&m_ptStart, &m_ptEnd, &colour, &one).Draw(pDC, 0, 1.0f);
            break;
        case COBBANGLE: {
            const COLORREF green = RGB(0, 255, 0);
            CShapeCobbAngle(&m_ptStart, &m_ptEnd, &m_ptThird, &m_ptFourth, &green, &one).Draw(pDC, 0, 1.0f);
            break;
        }
        case LINE: {
            const COLORREF red = RGB(255, 0, 0);
            CShapeLine(&m_ptStart, &m_ptEnd, &red, &one).Draw(pDC, 0, 1.0f);
            break;
        }
        case FREEHANDDRAW:
            if (m_pDrawingShape && m_pDrawingShape == m_pOwnedShape.get())
                m_pDrawingShape->Draw(pDC, 0, 1.0f);
            break;
        case PROBE:
            // Shown only inside the image. %0.0f rounds the value to a whole number. The probe's
            // font is selected for its text, and the previous font is restored afterwards.
            if (IsProbeAvailable() && IsInImage(m_ptMove)) {
                // The pixel of the full image under the pointer, also while the reduced one is shown
                const double value = GetPixelValue(ClientToShapePoint(m_ptMove));
                CShapeProbe probe(&m_ptMove, &m_ptMove, &colour, 0, QString::asprintf("%0.0f", value));
                const QSize extent = GetTotalDeviceSize();
                probe.SetViewExtent(extent.width(), extent.height());
                probe.SetTextFont(m_pTextFont);
                const QFont previous =
                    m_pTextFont && m_pTextFont->GetFont() ? pDC->SelectFont(*m_pTextFont->GetFont()) : pDC->GetFont();
                probe.Draw(pDC, 0, 1.0f);
                pDC->SelectFont(previous);
            }
            break;
        default:
            break;
        }
    } catch (...) {
        ReportSystemError(GetLastError(), "CVantrelView::DrawShapeOnMouseMove");
    }
}

// --- Release --------------------------------------------------------------------------------

void CVantrelView::OnLButtonUp(UINT nFlags, QPoint point)
{
    // The press of this stroke; the second release of a double click comes without one
    const bool pressed = m_bLButtonDown != 0;
    // Without a grid only the press state is reset; no shape is made and no full image is
    // restored.
    try {
        CMyFrameWnd* grid = GetGridFrame();
        if (!grid) {
            m_bMouseDown = FALSE;
            m_bLButtonDown = 0;
            UpdateToolCursor();
            return;
        }
        // The full image returns for this view. Every pane's press flag is cleared, and in layout
        // mode 2 every other pane also returns to its full image.
        RestoreFullImage();
        for (CVantrelView* pane : grid->GetPanes()) {
            pane->m_bLButtonDown = 0;
            if (theApp.m_nLayoutMode == 2 && pane != this)
                pane->RestoreFullImage();
        }
        m_bLButtonDown = 0;
        if (g_bMagnifierMode && pressed)
            OnMagnifierRelease(nFlags, point);

        // Stale angles go before the checks below, so an angle left by another tool is not
        // completed.
        DropUnfinishedAngles(false);
        // The second click of a line angle completes it on its release, whether or not that
        // release had its own press.
        if (m_nAngleClicks != 0 && m_nDrawShape == LINEANGLE) {
            CompleteAngle();
            m_bMouseDown = FALSE;
            UpdateToolCursor();
            return;
        }
        if (m_nCobbStage != 0 && m_nDrawShape == COBBANGLE) {
            m_bMouseDown = FALSE;
            // Without the second drag's press the stage stays open
            if (pressed)
                CompleteCobbAngle();
            UpdateToolCursor();
            return;
        }

        m_bMouseDown = FALSE;
        if (pressed && m_nDrawShape != 0 && !g_bAnnotationsHidden) {
            // Only left and above are tested against the pan offset; points to the right of or
            // below the image pass this check.
            if (point.x() - m_ptPanOffset.x() < 0 || point.y() - m_ptPanOffset.y() < 0) {
                // Left of or above the image: nothing is made
                if (g_bProbeMode)
                    Invalidate(TRUE);
                UpdateToolCursor();
                return;
            }
            m_ptEnd = ToDouble(point);
            // A click without a drag makes nothing
            if (m_ptStart != m_ptEnd && m_pDisplayImage)
                MakeShapeOnRelease();
            Invalidate(TRUE);
            grid->InvalidateViewsOfImage(m_strImageKey);
        }
        UpdateToolCursor();

        // For CT or MR with the probe, the base class gets the release only inside the image;
        // outside, the start and end are cleared instead.
        if (g_bProbeMode && IsCtOrMr(m_strModality)) {
            if (IsInImage(ToDouble(point))) {
                Invalidate(TRUE);
                CZoomView::OnLButtonUp(point);
            } else {
                m_ptStart = m_ptEnd = CDoublePoint(0, 0);
                Invalidate(TRUE);
            }
        } else {
            if (!g_bProbeMode)
                Invalidate(TRUE);
            CZoomView::OnLButtonUp(point);
        }
    } catch (...) {
        ReportSystemError(GetLastError(), "CVantrelView::OnLButtonUp");
    }
}

// Client points become image pixels at the current zoom, scroll and pan. Each shape goes to
// RegisterShape, except the text shape and the angle stages. Example: start (210,110), pan
// (10,10), zoom 2 is stored as (100,50).
void CVantrelView::MakeShapeOnRelease()
{
    const COLORREF colour = m_crShapeColor;
    const int one = 1;
    // A stroke that started outside the image (or on its first row or column of the pane)
    // has a start of 0
    if (m_nDrawShape != TEXTOUT && (m_ptStart.x == 0 || m_ptStart.y == 0))
        return;
    const CDoublePoint start = ClientToShapePoint(m_ptStart);
    const CDoublePoint end = ClientToShapePoint(m_ptEnd);
    switch (m_nDrawShape) {
    case LINE:
        RegisterShape(std::make_unique<CShapeLine>(&start, &end, &colour, &one));
        break;
    case LINEARROW:
        RegisterShape(std::make_unique<CShapeArrowLine>(&start, &end, &colour, &one));
        break;
    case LINELENGTH: {
        auto shape = std::make_unique<CShapeLineLength>(&start, &end, &colour, &one);
        shape->SetTextFont(m_pTextFont);
        GiveSpacing(*shape);
        RegisterShape(std::move(shape));
        break;
    }
    case ELLIPSE:
    case CIRCLE: {
        std::unique_ptr<CShapeCollection> shape;
        if (m_nDrawShape == ELLIPSE)
            shape = std::make_unique<CShapeEllipse>(&start, &end, &colour, &one);
        else
            shape = std::make_unique<CShapeCircle>(&start, &end, &colour, &one);
        shape->SetTextFont(m_pTextFont);
        shape->m_nRenderMode = 0;
        GiveSpacing(*shape);
        RegisterShape(std::move(shape));
        break;
    }
    case FREEHANDDRAW: {
        // Only the curve this view owns is registered. A copy has each point, plus its start and
        // end, mapped to image pixels; the client-space stroke is then freed.
        auto* stroke = dynamic_cast<CShapeCurve*>(m_pDrawingShape);
        if (!stroke || stroke != m_pOwnedShape.get())
            break;
        auto curve = std::make_unique<CShapeCurve>();
        curve->CopyFrom(stroke);
        curve->TransformPoints([this](const CDoublePoint& p) { return ClientToShapePoint(p); });
        curve->SetStartPoint(ClientToShapePoint(curve->GetStartPoint()));
        curve->SetEndPoint(ClientToShapePoint(curve->GetEndPoint()));
        RegisterShape(std::move(curve));
        DropDrawingShape();
        break;
    }
    case TEXTOUT: {
        if (m_bTextStarted != 1)
            break;
        // The two-point QRect includes its bottom-right corner, hence the −1. Start (10,20) and
        // end (110,60) give a 100×40 box.
        const QRect box(QPoint(TruncToInt(m_ptStart.x), TruncToInt(m_ptStart.y)),
                        QPoint(TruncToInt(m_ptEnd.x) - 1, TruncToInt(m_ptEnd.y) - 1));
        // The text shape waits for the entry's end, which appends it
        DropDrawingShape();
        // The text shape stays owned by this view until the entry ends.
        m_pOwnedShape = std::make_unique<CShapeText>(&start, &end, m_pTextFont, QString(), m_crShapeColor);
        m_pDrawingShape = m_pOwnedShape.get();
        m_bTextStarted = 0;
        OpenTextEdit(box);
        break;
    }
    // Nothing is registered yet: the start and vertex stay in client coordinates, and the image is
    // remembered so DropUnfinishedAngles can tell when the view has moved on.
    case LINEANGLE:
        // The vertex is fixed; the next click completes the angle
        m_nAngleClicks = 1;
        m_pAngleImage = m_pImage;
        m_pDrawingShape = nullptr;
        m_ptThird = m_ptMove = m_ptEnd;
        break;
    // The first line goes into the grid's array at once, with the view keeping only a raw pointer.
    // Erasing it elsewhere therefore clears that pointer through ForgetDrawingShape, and the
    // second stage must look it up through CobbAngleInArray.
    case COBBANGLE: {
        m_nCobbStage = 1;
        m_ptMove = m_ptStart;
        m_ptFirstLineEnd = m_ptEnd;
        // The second line starts as the single point at the start of the first
        auto cobb = std::make_unique<CShapeCobbAngle>(&start, &end, &start, &start, &colour, &one);
        cobb->SetImageKey(m_strImageKey);
        StoreShapeOriginalPoints(*cobb);
        m_pDrawingShape = cobb.get();
        if (CMyFrameWnd* grid = GetGridFrame())
            grid->m_arrShapes.push_back(std::move(cobb));
        break;
    }
    default:
        break;
    }
}

// All three points are converted when the angle completes, at the zoom and pan of that moment, and
// go to RegisterShape. Every view of the image repaints.
void CVantrelView::CompleteAngle()
{
    m_nAngleClicks = 0;
    const COLORREF colour = m_crShapeColor;
    const int one = 1;
    const CDoublePoint start = ClientToShapePoint(m_ptStart);
    const CDoublePoint vertex = ClientToShapePoint(m_ptEnd);
    auto angle = std::make_unique<CShapeLineAngle>(&start, &vertex, &colour, &one);
    angle->SetEndPoint(ClientToShapePoint(m_ptThird));
    m_pDrawingShape = nullptr;
    RegisterShape(std::move(angle));
    Invalidate(TRUE);
    if (CMyFrameWnd* grid = GetGridFrame())
        grid->InvalidateViewsOfImage(m_strImageKey);
}

// The stage is closed first, so a first line that was erased or belongs to another image leaves
// nothing pending. The shape is oriented for this view before its second line is set, and its
// points are then stored again in image orientation.
void CVantrelView::CompleteCobbAngle()
{
    m_nCobbStage = 0;
    auto* cobb = dynamic_cast<CShapeCobbAngle*>(CobbAngleInArray());
    m_pDrawingShape = nullptr;
    if (!cobb)
        return;
    const CDoublePoint third = ClientToShapePoint(m_ptThird);
    const CDoublePoint fourth = ClientToShapePoint(m_ptFourth);
    // The first line as this view shows it, whatever view drew the shape last
    OrientShape(*cobb);
    cobb->SetSecondLine(&third, &fourth);
    StoreShapeOriginalPoints(*cobb);
    cobb->SetStage(1);
    Invalidate(TRUE);
    if (CMyFrameWnd* grid = GetGridFrame())
        grid->InvalidateViewsOfImage(m_strImageKey);
}
