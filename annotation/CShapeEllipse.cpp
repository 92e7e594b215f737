/*
 * Draws an ellipse in the box spanned by the start and end point and measures its area. Every Draw
 * first straightens the points to whole pixels with the start at the top left. Render mode 1 then
 * draws only a pen outline. Mode 0 draws an anti-aliased outline, a white box when m_nBoxMode is
 * set, and the area text. That text is cached in m_strText until a corner drag clears it. The hit
 * tests work from the corner handles of GetHandles in view pixels. HitTestHandle stores the chosen
 * handle in m_nSelectedHandle, and DragHandle later reads it to move one corner or the whole
 * shape.
 */
#include "annotation/CShapeEllipse.h"

// std
#include <cstdlib>

// Orvane
#include "annotation/CAntiAliasDraw.h"
#include "annotation/CShapeCanvas.h"
#include "annotation/ShapeGeometry.h"

using ShapeGeometry::Trunc;

CShapeEllipse::CShapeEllipse(const CDoublePoint* pStart, const CDoublePoint* pEnd, const COLORREF* pColor,
                             const int* pWidth)
{
    InitPoints(pStart, pEnd, pColor, pWidth);
    // Set after InitPoints, so an ellipse built here draws only the plain outline, with no area
    // text, until its mode becomes 0.
    m_nRenderMode = 1;
}

QString CShapeEllipse::MeasureText() const
{
    // The side lengths are truncated pixel differences, scaled by spacing and m_dScale, and are
    // multiplied by 0.1 only when spacing is known, matching the cm label.
    double a = std::abs(Trunc(m_ptEnd.x - m_ptStart.x)) * m_dSpacingX * m_dScale;
    double b = std::abs(Trunc(m_ptEnd.y - m_ptStart.y)) * m_dSpacingY * m_dScale;
    if (m_bSpacingKnown) {
        a *= 0.1;
        b *= 0.1;
    }
    // Half-axes times 22/7, which stands in for pi: a=20, b=10 gives 10*5*22/7 = 157.14, printed
    // "Area=157.14 pix sq.".
    const double area = (a * 0.5) * (b * 0.5) * 22.0 / 7.0;
    return QString::asprintf(m_bSpacingKnown ? "Area=%0.2f cm sq." : "Area=%0.2f pix sq.", area);
}

std::array<POINT, 4> CShapeEllipse::GetHandles(float fZoom) const
{
    const double z = fZoom;
    // Only the top left is zoomed directly; the bottom and right come from the zoomed size added
    // to it. With top 3, bottom 10 and zoom 1.5, h0.y = Trunc(4.5) = 4 and h1.y = Trunc(10.5+4) =
    // 14, not Trunc(15) = 15.
    const RECT r = ShapeGeometry::TruncatedRect(m_ptStart, m_ptEnd);
    const POINT h0{Trunc(r.left * z), Trunc(r.top * z)};
    const POINT h1{h0.x, Trunc((r.bottom - r.top) * z + h0.y)};
    const POINT h2{Trunc(r.right * z), h0.y};
    const POINT h3{h2.x, h1.y};
    return {h0, h1, h2, h3};
}

void CShapeEllipse::StraightenPoints()
{
    const RECT r = ShapeGeometry::TruncatedRect(m_ptStart, m_ptEnd);
    // Trunc cuts toward zero, so a start of (-2.7, 3.9) becomes (-2, 3).
    m_ptStart = CDoublePoint(double(r.left), double(r.top));
    m_ptEnd = CDoublePoint(double(r.right), double(r.bottom));
}

void CShapeEllipse::Draw(CShapeCanvas* pDC, int, float fZoom)
{
    if (!pDC)
        return;
    // Whole pixels, start top left and end bottom right, before anything is drawn: points
    // turned or flipped with the image may come in any order, and the text goes above the box
    StraightenPoints();
    const CShapeCanvas::ScopedPen pen(*pDC, {CShapeCanvas::PS_SOLID, m_nPenWidth, m_crColor});
    const double z = fZoom;
    const double x0 = z * m_ptStart.x, y0 = z * m_ptStart.y, x1 = z * m_ptEnd.x, y1 = z * m_ptEnd.y;
    pDC->SetBkMode(CShapeCanvas::TRANSPARENT);
    // The points are straightened and the zoom is non-negative, so this box is already ordered
    // left to right and top to bottom.
    const RECT box{Trunc(x0), Trunc(y0), Trunc(x1), Trunc(y1)};
    // Mode 1 returns here: no box, no text, and m_strText is left as it was.
    if (m_nRenderMode != 0) {
        pDC->Ellipse(box);
        return;
    }
    CAntiAliasDraw aa;
    aa.DrawEllipse(pDC, box.left, box.top, box.right, box.bottom, m_crColor);
    if (m_nBoxMode != 0) {
        const CShapeCanvas::ScopedPen white(*pDC, {CShapeCanvas::PS_SOLID, m_nPenWidth, RGB(255, 255, 255)});
        pDC->Rectangle(ShapeGeometry::NormalizedRect(box.left, box.top, box.right, box.bottom));
    }
    // Computed once and kept. Only the corner cases of DragHandle clear it; a whole-shape move
    // leaves the area, and so the text, unchanged.
    if (m_strText.isEmpty())
        m_strText = MeasureText();
    pDC->SetTextColor(m_crColor);
    // Kept inside the view area, where a turn or a flip may take the box beyond the image
    const int x = ShapeGeometry::KeepInside(Trunc(x0), pDC->GetTextWidth(m_strText), m_nViewWidth);
    // The text starts 25 view pixels above the box's top edge before it is clamped.
    const int y = ShapeGeometry::KeepInside(Trunc(y0 - 25.0), pDC->GetTextMetrics().nHeight, m_nViewHeight);
    pDC->TextOut(x, y, m_strText);
}

void CShapeEllipse::MoveBy(const POINT* pDelta)
{
    MoveBoxBy(pDelta);
}

BOOL CShapeEllipse::HitTest(const CDoublePoint* pPt, float fZoom)
{
    if (!pPt)
        return FALSE;
    const double z = fZoom;
    const int px = Trunc(z * pPt->x), py = Trunc(z * pPt->y);
    const std::array<POINT, 4> h = GetHandles(fZoom);
    // Top left, top right, bottom right, bottom left; any corner within a 41-by-41 pixel square
    // around the point is a hit.
    for (const int i : {0, 2, 3, 1})
        if (std::abs(px - h[i].x) <= 20 && std::abs(py - h[i].y) <= 20)
            return TRUE;
    // The box as drawn, its right and bottom edges too
    if (h[0].x <= px && px <= h[2].x && h[0].y <= py && py <= h[1].y)
        return HitTestBorder(pPt, fZoom);
    return FALSE;
}

BOOL CShapeEllipse::HitTestBorder(const CDoublePoint* pPt, float fZoom)
{
    if (!pPt)
        return FALSE;
    const double z = fZoom;
    const int px = Trunc(z * pPt->x), py = Trunc(z * pPt->y);
    const std::array<POINT, 4> h = GetHandles(fZoom);
    // One pixel either side of an edge line: the outline meets its box's right and bottom
    // edges one pixel inside them when the box is an odd number of pixels across
    const auto within = [](int v, int lo, int hi) { return lo - 1 <= v && v <= hi + 1; };
    return within(px, h[0].x, h[1].x) || within(px, h[2].x, h[3].x) || within(py, h[0].y, h[2].y) ||
                   within(py, h[1].y, h[3].y)
               ? TRUE
               : FALSE;
}

void CShapeEllipse::HitTestHandle(CDoublePoint pt, float fZoom)
{
    const double z = fZoom;
    const double qx = z * pt.x, qy = z * pt.y;
    const std::array<POINT, 4> h = GetHandles(fZoom);
    for (int i = 0; i < 4; ++i) {
        // The first corner that matches wins, giving 11 top left, 12 bottom left, 13 top right, 14
        // bottom right. With no corner and no border hit, m_nSelectedHandle keeps its previous
        // value.
        if (ArePointsNear(h[i].x, h[i].y, qx, qy, fZoom)) {
            m_nSelectedHandle = 11 + i;
            return;
        }
    }
    if (HitTestBorder(&pt, fZoom))
        m_nSelectedHandle = 10;
}

void CShapeEllipse::DragHandle(CDoublePoint ptNew, CDoublePoint ptDelta, RECT rcBounds)
{
    switch (m_nSelectedHandle) {
    case 11: m_ptStart = ptNew; m_strText.clear(); break;
    // Handle 12 is the bottom-left corner, so it moves the start's x and the end's y, which holds
    // because StraightenPoints keeps the start at the top left.
    case 12: m_ptStart.x = ptNew.x; m_ptEnd.y = ptNew.y; m_strText.clear(); break;
    case 13: m_ptEnd.x = ptNew.x; m_ptStart.y = ptNew.y; m_strText.clear(); break;
    case 14: m_ptEnd = ptNew; m_strText.clear(); break;
    default: {
        // The whole shape moves only if both truncated, shifted points pass rcBounds.PtInRect;
        // otherwise nothing moves. The extra points in m_listPoints shift by the same delta.
        const auto stays = [&](CDoublePoint p) {
            return rcBounds.PtInRect(Trunc(p.x + ptDelta.x), Trunc(p.y + ptDelta.y));
        };
        if (!stays(m_ptStart) || !stays(m_ptEnd))
            return;
        m_ptStart.x += ptDelta.x;
        m_ptStart.y += ptDelta.y;
        m_ptEnd.x += ptDelta.x;
        m_ptEnd.y += ptDelta.y;
        for (CDoublePoint& p : m_listPoints) {
            p.x += ptDelta.x;
            p.y += ptDelta.y;
        }
        break;
    }
    }
}
