// CineBarGeometry: the cine bar's rectangles.

#include "viewer/CineBarGeometry.h"

// Qt
#include <QFontMetrics>
#include <QString>

// std
#include <algorithm>

// Orvane
#include "platform/Gdi.h"

namespace CineBarGeometry {

QSize ExpandedSize()
{
    return QSize(Gdi::DluX(200), Gdi::DluY(26));
}

QRect ExpandedRect(const QRect& view, int monitorWidth, int rows, int cols)
{
    const QSize size = ExpandedSize();
    const int bottom = view.y() + view.height() - 2;
    // Centring halves the spare width: a view at x 0, 1000 pixels wide, with a 400-pixel bar puts
    // the bar at x 300.
    QRect r(view.x() + (view.width() - size.width()) / 2, bottom - size.height(), size.width(), size.height());
    // A monitor width such as 1100 also takes this branch, keeps the expanded width and is still
    // moved to the left edge.
    if (monitorWidth <= 1280 && rows > 2 && cols > 2) {
        int width = size.width();
        if (monitorWidth == 800)
            width = 168;
        else if (monitorWidth == 1024 || monitorWidth == 1152)
            width = 220;
        else if (monitorWidth == 1280)
            width = 280;
        r = QRect(view.x() + 2, r.y(), width, r.height());
    }
    return r;
}

QRect CollapsedRect(const QRect& view)
{
    const int top = view.y() + view.height() - 44;
    return QRect(view.x() + (view.width() - kCollapsed.width()) / 2, top, kCollapsed.width(), kCollapsed.height());
}

int LabelWidth(const QFont& font, int maxRate)
{
    // Every rate up to the maximum has at most its digits, none wider than the widest digit
    const QFontMetrics fm(font);
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    // max(1, maxRate) counts a zero or negative rate as one digit; a maximum of 120 gives three
    // widest digits.
    const qsizetype digits = QString::number(std::max(1, maxRate)).size();
    return std::max(kLabelSize.width(), fm.horizontalAdvance(QString(digits, widest)));
}

Controls Layout(const QRect& r, int labelWidth)
{
    Controls c;
    const int right = r.x() + r.width();
    const int row = r.y() + 13;
    const int w = kButtonSize.width();
    // Controls are placed right to left from the bar's right edge: with r at x 0 and 400 wide,
    // next lies at 361, nextFrame 339, play 310, prevFrame 289, previous 268 and More 249.
    c.next = QRect(QPoint(right - w - 15, row), kButtonSize);
    c.nextFrame = QRect(QPoint(right - 2 * w - 13, row), kButtonSize);
    c.play = QRect(QPoint(c.nextFrame.x() - kPlaySize.width() + 3, r.y()), kPlaySize);
    c.prevFrame = QRect(QPoint(c.play.x() - w + 3, row), kButtonSize);
    c.previous = QRect(QPoint(c.prevFrame.x() - w + 3, row), kButtonSize);
    c.more = QRect(QPoint(c.previous.x() - w + 5, c.previous.y()), kButtonSize);

    const int labelRight = c.more.x() - 3;
    const int width = std::max(labelWidth, kLabelSize.width());
    const int sliderLeft = r.x() + kLabelSize.width() - 10;
    // The template's slider ends 6 pixels into its label
    int sliderRight = labelRight - kLabelSize.width() + 6;
    // Continuing the example with an 18-pixel label: labelRight 246, sliderLeft 8, the label at
    // 228 and the slider ending at min(234, 226) = 226.
    if (labelRight - width >= sliderLeft) {
        c.label = QRect(labelRight - width, c.more.y() + 2, width, kLabelSize.height());
        sliderRight = std::min(sliderRight, c.label.x() - 2);
    } else {
        // The label starts at More's x and fills the strip from 1 pixel below the bar's top down
        // to the row, 12 pixels high.
        c.label = QRect(c.more.x(), r.y() + 1, width, row - r.y() - 1);
    }
    // max(0, ...) keeps the slider's width from going negative.
    c.slider = QRect(sliderLeft, c.previous.y(), std::max(0, sliderRight - sliderLeft), kSliderHeight);
    return c;
}

} // namespace CineBarGeometry
