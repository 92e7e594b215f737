/*
 * Sizes, fits and draws thumbnails with pure functions that share no state. ComposeThumbnail
 * places the picture with FitThumbnail's rectangle and then draws the frame over it.
 * MemoryShortThumbnail starts from an empty composed box and sets the words FitThumbnailText
 * chose, line by line. FitListHeight trims the list height that ThumbnailSizeForMonitor gives to
 * the column it sits in.
 */
#include "toolpanes/ThumbnailGeometry.h"

// Qt
#include <QFontMetrics>
#include <QPainter>

// std
#include <algorithm>

// Orvane
#include "platform/Gdi.h"
#include "study/LoadFailure.h"

namespace {

// Pixels kept free inside the box's frame
constexpr int kTextMargin = 3;

} // namespace

ThumbnailPaneSize ThumbnailSizeForMonitor(int nMonitorHeight)
{
    ThumbnailPaneSize s;
    // Worked example: a height of 1080 gives a side of 74 and a list of int(1069.2) = 1069. A
    // height of 768 gives 60 and int(729.6) = 729.
    const int H = nMonitorHeight;
    if (H <= 600) {
        s.nSide = 50;
        s.nListHeight = int(H * 0.96);
    } else if (H <= 768) {
        s.nSide = 60;
        s.nListHeight = int(H * 0.95);
    } else if (H <= 864) {
        s.nSide = 65;
        s.nListHeight = int(H * 0.95);
    } else {
        s.nSide = 74;
        s.nListHeight = int(H * 0.99);
    }
    return s;
}

int FitListHeight(int nListHeight, int nPaneHeight)
{
    if (nPaneHeight <= 0)
        return nListHeight;
    // The 4 is the 2 pixels above and the 2 below the list. A list of 1069 in a 900 pixel column
    // becomes 896, and a column 3 pixels high gives max(0, -1) = 0.
    return std::max(0, std::min(nListHeight, nPaneHeight - 4));
}

QRect FitThumbnail(int nWidth, int nHeight, int nBoxWidth, int nBoxHeight)
{
    if (nWidth <= 0 || nHeight <= 0 || nBoxWidth <= 0 || nBoxHeight <= 0)
        return QRect();
    const float a = float(nBoxHeight) / float(nBoxWidth);
    const double q = double(nHeight) / double(nWidth);
    // The box is taller than it is wide by a, the picture by q. A picture taller than the box
    // fills the height, any other fills the width, an equal aspect included. In a 74x74 box,
    // 512x256 gives q 0.5 and h 37, so QRect(0, 18, 74, 37). 256x512 gives w 37, so QRect(18, 0,
    // 37, 74).
    if (q > a) {
        const int w = int(nBoxHeight / q);
        return QRect((nBoxWidth - w) / 2, 0, w, nBoxHeight);
    }
    const int h = int(nBoxWidth * q);
    return QRect(0, (nBoxHeight - h) / 2, nBoxWidth, h);
}

QString ThumbnailLabel(int nNumber, const QString& strDescription)
{
    const QString number = QString::number(nNumber);
    // Worked example: 3 and "CHEST" give "3_CHEST", and 3 with an empty description gives "3".
    return strDescription.isEmpty() ? number : number + QLatin1Char('_') + strDescription;
}

QImage ComposeThumbnail(const QImage& source, int nBoxWidth, int nBoxHeight)
{
    if (nBoxWidth <= 0 || nBoxHeight <= 0)
        return QImage();
    QImage box(nBoxWidth, nBoxHeight, QImage::Format_RGB32);
    box.fill(Qt::black);
    QPainter p(&box);
    const QRect fit = source.isNull() ? QRect() : FitThumbnail(source.width(), source.height(), nBoxWidth, nBoxHeight);
    // A null source or a degenerate fit draws nothing, leaving the black box.
    if (!fit.isEmpty()) {
        // Nearest-pixel scaling of the small result only: the full picture is never converted
        p.drawImage(fit.topLeft(), source.scaled(fit.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    // A one-pixel frame inside the box's edge
    const QColor green(0, 255, 0);
    // The frame is drawn after the picture, so it covers the picture's outermost pixels where they
    // touch the box edge.
    p.fillRect(0, 0, nBoxWidth, 1, green);
    p.fillRect(0, nBoxHeight - 1, nBoxWidth, 1, green);
    p.fillRect(0, 0, 1, nBoxHeight, green);
    p.fillRect(nBoxWidth - 1, 0, 1, nBoxHeight, green);
    return box;
}

ThumbnailText FitThumbnailText(const QString& text, int nBoxWidth, int nBoxHeight)
{
    ThumbnailText fitted;
    const int width = nBoxWidth - 2 * kTextMargin;
    const int height = nBoxHeight - 2 * kTextMargin;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (width <= 0 || height <= 0 || words.isEmpty())
        return fitted;
    // The sizes are tried from largest to smallest, and the first one where every word fits and
    // the lines fit the height wins. In a 74 pixel box the usable width is 68.
    for (int pixels = 12; pixels >= 6; --pixels) {
        const QFont font = Gdi::Font(QStringLiteral("MS Sans Serif"), -pixels);
        const QFontMetrics metrics(font);
        QStringList lines;
        bool fits = true;
        for (const QString& word : words) {
            // A single word wider than the width can't be broken, so this size fails as a whole.
            if (metrics.horizontalAdvance(word) > width) {
                fits = false;
                break;
            }
            // Greedy wrapping: the word joins the last line while that line still fits, otherwise
            // it starts a new one.
            const QString longer = lines.isEmpty() ? QString() : lines.back() + QLatin1Char(' ') + word;
            if (!lines.isEmpty() && metrics.horizontalAdvance(longer) <= width)
                lines.back() = longer;
            else
                lines << word;
        }
        if (fits && lines.size() * metrics.height() <= height) {
            fitted.font = font;
            fitted.lines = lines;
            return fitted;
        }
    }
    return fitted;
}

QImage MemoryShortThumbnail(int nBoxWidth, int nBoxHeight)
{
    QImage box = ComposeThumbnail(QImage(), nBoxWidth, nBoxHeight);
    const ThumbnailText text = FitThumbnailText(QString::fromLatin1(LoadFailure::kNotEnoughMemory), nBoxWidth, nBoxHeight);
    if (box.isNull() || text.lines.isEmpty())
        return box;
    QPainter p(&box);
    p.setFont(text.font);
    p.setPen(QColor(192, 192, 192));
    const QFontMetrics metrics(text.font);
    // The first line starts so the whole block is centred. Three 15 pixel lines in a 74 pixel box
    // start at (74 - 45) / 2 = 14, and each is drawn at its baseline, ascent below its top.
    int y = (nBoxHeight - int(text.lines.size()) * metrics.height()) / 2;
    for (const QString& line : text.lines) {
        const int x = (nBoxWidth - metrics.horizontalAdvance(line)) / 2;
        p.drawText(x, y + metrics.ascent(), line);
        y += metrics.height();
    }
    return box;
}
