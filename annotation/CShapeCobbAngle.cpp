/*
 * Draws and measures a Cobb angle between two segments, start to end and third to fourth. The
 * constructor and SetSecondLine set each point together with its original copy. Draw always
 * strokes the first segment and strokes the second only once HasSecondLine holds. From a nonzero
 * stage on, it also draws a dash-dot-dot line joining the two midpoints, with arrowheads at both
 * ends, and labels that line with the angle from MeasureAngle. HitTest accepts a point near either
 * segment.
 */
#include "annotation/CShapeCobbAngle.h"

// std
#include <algorithm>
#include <cmath>

// Orvane
#include "annotation/CShapeCanvas.h"
#include "annotation/ShapeGeometry.h"

using ShapeGeometry::Trunc;

// A null pointer leaves that member as it stood, so the second segment can be given later through
// SetSecondLine.
CShapeCobbAngle::CShapeCobbAngle(const CDoublePoint* p0, const CDoublePoint* p1, const CDoublePoint* p2,
                                 const CDoublePoint* p3, const COLORREF* pColor, const int* pWidth)
{
    if (p0)
        m_ptStart = m_ptOrigStart = *p0;
    if (p1)
        m_ptEnd = m_ptOrigEnd = *p1;
    if (p2)
        m_ptThird = m_ptOrigThird = *p2;
    if (p3)
        m_ptFourth = m_ptOrigFourth = *p3;
    if (pColor)
        m_crColor = *pColor;
    if (pWidth)
        m_nLineWidth = *pWidth;
}

void CShapeCobbAngle::SetSecondLine(const CDoublePoint* p2, const CDoublePoint* p3)
{
    if (p2)
        m_ptThird = m_ptOrigThird = *p2;
    if (p3)
        m_ptFourth = m_ptOrigFourth = *p3;
}

// The angle between the two directions, from 0 to 180 degrees, so the order of each segment's ends
// matters: (0,0)-(10,0) against (0,0)-(0,10) gives a cosine of 0, hence 90.00.
double CShapeCobbAngle::MeasureAngle() const
{
    const double d1x = m_ptEnd.x - m_ptStart.x, d1y = m_ptEnd.y - m_ptStart.y;
    const double d2x = m_ptFourth.x - m_ptThird.x, d2y = m_ptFourth.y - m_ptThird.y;
    const double lengths = std::hypot(d2x, d2y) * std::hypot(d1x, d1y);
    // Also catches a NaN product; a zero-length segment gives 0.
    if (!(lengths > 0.0))
        return 0.0;
    // Rounding can push the cosine of parallel lines just outside -1..1.
    const double cosine = std::clamp((d1y * d2y + d1x * d2x) / lengths, -1.0, 1.0);
    // The factor turns radians into degrees.
    return std::acos(cosine) * 57.29577951;
}

void CShapeCobbAngle::Draw(CShapeCanvas* pDC, int, float fZoom)
{
    if (!pDC)
        return;
    const CShapeCanvas::ScopedPen pen(*pDC, {CShapeCanvas::PS_SOLID, m_nLineWidth, m_crColor});
    const double z = fZoom;
    // Image points become view pixels by scaling with the zoom and truncating toward zero.
    const POINT s{Trunc(z * m_ptStart.x), Trunc(z * m_ptStart.y)};
    const POINT e{Trunc(z * m_ptEnd.x), Trunc(z * m_ptEnd.y)};
    pDC->MoveTo(s.x, s.y);
    pDC->LineTo(e.x, e.y);
    // Arrowheads on the segments appear only in box mode 0.
    if (m_nBoxMode == 0)
        DrawArrowHead(&s, &e, pDC);
    if (!HasSecondLine())
        return;

    const POINT t{Trunc(z * m_ptThird.x), Trunc(z * m_ptThird.y)};
    const POINT f{Trunc(z * m_ptFourth.x), Trunc(z * m_ptFourth.y)};
    pDC->MoveTo(t.x, t.y);
    pDC->LineTo(f.x, f.y);
    if (m_nBoxMode == 0)
        DrawArrowHead(&t, &f, pDC);
    // At stage 0 only the segments show; the joining line and the value wait for a later stage.
    if (m_nStage == 0)
        return;

    const double angle = MeasureAngle();
    const double m1x = (m_ptStart.x + m_ptEnd.x) * 0.5 * z, m1y = (m_ptStart.y + m_ptEnd.y) * 0.5 * z;
    const double m2x = (m_ptThird.x + m_ptFourth.x) * 0.5 * z, m2y = (m_ptThird.y + m_ptFourth.y) * 0.5 * z;
    pDC->SelectPen({CShapeCanvas::PS_DASHDOTDOT, m_nLineWidth, m_crColor});
    const POINT m1{Trunc(m1x), Trunc(m1y)}, m2{Trunc(m2x), Trunc(m2y)};
    pDC->MoveTo(m1.x, m1.y);
    pDC->LineTo(m2.x, m2.y);
    // The joining line has its arrowheads whatever the box mode.
    DrawArrowHead(&m1, &m2, pDC);
    DrawArrowHead(&m2, &m1, pDC);

    // The value is formatted only while the text is empty, so after the first draw it stays fixed
    // even if the points move.
    if (m_strText.isEmpty())
        m_strText = QString::asprintf("%0.2f", angle);
    pDC->SetBkMode(CShapeCanvas::TRANSPARENT);
    pDC->SetBkColor(RGB(0, 0, 0));
    pDC->SetTextColor(m_crColor);
    const ShapeTextMetrics tm = pDC->GetTextMetrics();
    // Kept inside the view area, where a turn or a flip may take a line beyond the image
    const int x = ShapeGeometry::KeepInside(Trunc((m1x + m2x) * 0.5 + tm.nAveCharWidth), pDC->GetTextWidth(m_strText),
                                            m_nViewWidth);
    // The label starts one average character width right of the joining line's middle.
    const int y = ShapeGeometry::KeepInside(Trunc((m1y + m2y) * 0.5), tm.nHeight, m_nViewHeight);
    pDC->TextOut(x, y, m_strText);
}

void CShapeCobbAngle::MoveBy(const POINT* pDelta)
{
    MoveLineBy(pDelta);
}

BOOL CShapeCobbAngle::HitTest(const CDoublePoint* pPt, float fZoom)
{
    if (HitTestSegment(&m_ptStart, &m_ptEnd, pPt, fZoom))
        return TRUE;
    return HitTestSegment(&m_ptThird, &m_ptFourth, pPt, fZoom);
}

void CShapeCobbAngle::DrawArrowHead(const POINT* pFrom, const POINT* pTo, CShapeCanvas* pDC)
{
    DrawArrowHeadStrokes(pFrom, pTo, pDC);
}
