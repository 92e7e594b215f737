/*
 * Draws a probe marker: a small fixed-size cross at the end point, with a readout text given at
 * construction. The text is offset 10 pixels right of the cross and 20 up, pulled left when its
 * estimated width passes the view's right edge, and kept inside vertically. HitTest checks two
 * small rectangles anchored at the start point rather than the end.
 */
#include "annotation/CShapeProbe.h"

// Orvane
#include "annotation/CShapeCanvas.h"
#include "annotation/ShapeGeometry.h"

using ShapeGeometry::Trunc;

CShapeProbe::CShapeProbe(const CDoublePoint* pStart, const CDoublePoint* pEnd, const COLORREF* pColor, int,
                         const QString& strText)
{
    if (pStart)
        m_ptStart = m_ptOrigStart = *pStart;
    if (pEnd)
        m_ptEnd = m_ptOrigEnd = *pEnd;
    if (pColor)
        m_crColor = *pColor;
    m_strText = strText;
}

void CShapeProbe::Draw(CShapeCanvas* pDC, int, float fZoom)
{
    if (!pDC)
        return;
    pDC->SetBkMode(CShapeCanvas::TRANSPARENT);
    pDC->SetTextColor(m_crColor);
    const double z = fZoom;
    const CDoublePoint e(z * m_ptEnd.x, z * m_ptEnd.y);
    const ShapeTextMetrics tm = pDC->GetTextMetrics();
    // This estimated width only decides the left pull; the text is not clamped against the left
    // edge.
    const int w = (int(m_strText.size()) + 2) * tm.nAveCharWidth;
    const int right = Trunc(w + e.x);
    int dx = 2;
    if (right > m_nViewWidth)
        dx = m_nViewWidth - right;
    DrawCross(pDC, e);
    // Above the cross, but never above the view: a point near its top keeps its readout
    const int top = ShapeGeometry::KeepInside(Trunc(e.y - 20.0), tm.nHeight, m_nViewHeight);
    pDC->TextOut(Trunc(dx + e.x + 10.0), top, m_strText);
}

void CShapeProbe::DrawCross(CShapeCanvas* pDC, CDoublePoint pt)
{
    if (!pDC)
        return;
    const CShapeCanvas::ScopedPen pen(*pDC, {CShapeCanvas::PS_SOLID, 1, m_crColor});
    // The arms are 12 pixels across with a 1-pixel pen at every zoom.
    pDC->MoveTo(Trunc(pt.x - 6), Trunc(pt.y));
    pDC->LineTo(Trunc(pt.x + 6), Trunc(pt.y));
    pDC->MoveTo(Trunc(pt.x), Trunc(pt.y - 6));
    pDC->LineTo(Trunc(pt.x), Trunc(pt.y + 6));
}

void CShapeProbe::MoveBy(const POINT* pDelta)
{
    MoveLineBy(pDelta);
}

BOOL CShapeProbe::HitTest(const CDoublePoint* pPt, float fZoom)
{
    if (!pPt)
        return FALSE;
    const double z = fZoom;
    const double x = z * m_ptStart.x, y = z * m_ptStart.y;
    const int n = int(m_strText.size());
    // The start is zoomed, but pPt is truncated without fZoom. Rectangle a is (n+2)*5 pixels wide
    // and 13 pixels tall.
    const RECT a{Trunc(x), Trunc(y), Trunc((n + 2) * 5 + x), Trunc(y + 13.0)};
    const int px = Trunc(pPt->x), py = Trunc(pPt->y);
    if (a.PtInRect(px, py))
        return TRUE;
    int dx = 2, dy = 2;
    if (a.right > m_nViewWidth)
        dx = m_nViewWidth - a.right;
    if (a.bottom > m_nViewHeight)
        dy = m_nViewHeight - a.bottom;
    // Rectangle a shifted by 2 or pulled back, 4 pixels narrower. With n=4 and x=100, a.right=130;
    // in a view 120 wide, dx=-10, so b spans x 90 to 116.
    const RECT b{Trunc(dx + x), Trunc(dy + y), Trunc((a.right - a.left) + dx + x - 4.0),
                 Trunc((a.bottom - a.top) + dy + y)};
    return b.PtInRect(px, py) ? TRUE : FALSE;
}
