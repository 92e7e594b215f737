/*
 * Writes a text annotation into the box between the start and end points. Draw word-wraps the text
 * with WrapText, using the canvas's own widths, to learn how far the written lines reach. It then
 * shifts the box so those lines stay inside the view extent and passes the text and box to
 * DrawText. HitTest uses the same zoomed box, and HitTestBorder tests the lines through its edges.
 */
#include "annotation/CShapeText.h"

// std
#include <algorithm>
#include <cmath>

// Orvane
#include "annotation/CShapeCanvas.h"
#include "annotation/ShapeGeometry.h"

using ShapeGeometry::Trunc;

CShapeText::CShapeText(const CDoublePoint* pStart, const CDoublePoint* pEnd, CFont*, const QString& strText,
                       COLORREF crColor)
{
    if (pStart)
        m_ptStart = m_ptOrigStart = *pStart;
    if (pEnd)
        m_ptEnd = m_ptOrigEnd = *pEnd;
    m_crColor = crColor;
    m_strText = strText;
}

RECT CShapeText::GetTextBox(float fZoom) const
{
    return ShapeGeometry::TruncatedRect(m_ptStart, m_ptEnd, fZoom);
}

void CShapeText::Draw(CShapeCanvas* pDC, int, float fZoom)
{
    if (!pDC)
        return;
    pDC->SetBkMode(CShapeCanvas::TRANSPARENT);
    pDC->SetTextColor(m_crColor);
    RECT box = GetTextBox(fZoom);
    // With an empty box or text, no shift is made, though DrawText is still called.
    if (!box.IsRectEmpty() && !m_strText.isEmpty()) {
        // The lines as written move inside the view area with their box, where a turn or a
        // flip may take the box beyond the image
        const QStringList lines = ShapeGeometry::WrapText(m_strText, box.Width(),
                                                          [pDC](const QString& line) { return pDC->GetTextWidth(line); });
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, pDC->GetTextWidth(line));
        // The product is kept in long long so many lines cannot overflow int, and each line counts
        // at least one pixel.
        const long long height = static_cast<long long>(lines.size()) * std::max(pDC->GetTextMetrics().nHeight, 1);
        const int dx = ShapeGeometry::KeepInside(box.left, std::min(width, box.Width()), m_nViewWidth) - box.left;
        const int dy =
            ShapeGeometry::KeepInside(box.top, int(std::min<long long>(height, box.Height())), m_nViewHeight) - box.top;
        box = RECT{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
    }
    pDC->DrawText(m_strText, box);
}

void CShapeText::MoveBy(const POINT* pDelta)
{
    MoveLineBy(pDelta);
}

BOOL CShapeText::HitTest(const CDoublePoint* pPt, float fZoom)
{
    if (!pPt)
        return FALSE;
    const double z = fZoom;
    // The point is zoomed here, matching the zoomed box.
    return GetTextBox(fZoom).PtInRect(Trunc(z * pPt->x), Trunc(z * pPt->y)) ? TRUE : FALSE;
}

BOOL CShapeText::HitTestBorder(const CDoublePoint* pPt, float fZoom)
{
    if (!pPt)
        return FALSE;
    const double z = fZoom;
    const int px = Trunc(z * pPt->x), py = Trunc(z * pPt->y);
    // Compared with the unrounded zoomed corners, a tolerance of 1.0 on the edge's own axis and
    // none along it.
    const bool near = std::fabs(px - z * m_ptStart.x) <= 1.0 || std::fabs(px - z * m_ptEnd.x) <= 1.0 ||
                      std::fabs(py - z * m_ptStart.y) <= 1.0 || std::fabs(py - z * m_ptEnd.y) <= 1.0;
    return near ? TRUE : FALSE;
}

void CShapeText::SetText(const QString& strText)
{
    m_strText = strText;
}
