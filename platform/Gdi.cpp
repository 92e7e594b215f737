/*
 * Maps GDI drawing conventions onto QPainter. Colour references convert channel by channel, thin
 * lines are plotted pixel by pixel so their end point stays out, rectangles are filled and framed
 * edge-exclusively, and text is moved down by the font's ascent. Fonts get an installed face and a
 * pixel size; for a positive cell height that size is searched once and cached in a table that all
 * threads share under a mutex.
 */
#include "platform/Gdi.h"

// Qt
#include <QFontMetrics>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPen>

// std
#include <algorithm>
#include <cstdlib>

namespace Gdi {

QColor ColorFromRef(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF RefFromColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

QPen Pen(COLORREF c, int width)
{
    QPen pen(ColorFromRef(c));
    // A width of 0 or any negative value also becomes one pixel.
    pen.setWidth(width <= 1 ? 1 : width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void LineTo(QPainter& p, QPoint from, QPoint to)
{
    if (from == to)
        return; // GDI draws nothing for a zero-length line
    // The pen and the antialiasing hint are saved here and restored at the end, so the caller's
    // painter state is unchanged.
    const QPen old = p.pen();
    QPen pen = old;
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    const bool aa = p.testRenderHint(QPainter::Antialiasing);
    // Without antialiasing, each 1 x 1 fill covers exactly one device pixel.
    p.setRenderHint(QPainter::Antialiasing, false);
    if (pen.width() <= 1) {
        // Bresenham with the end point left out, independent of the paint engine's caps.
        int x = from.x(), y = from.y();
        const int dx = std::abs(to.x() - x), sx = x < to.x() ? 1 : -1;
        const int dy = -std::abs(to.y() - y), sy = y < to.y() ? 1 : -1;
        // For a line from (0,0) to (3,1): dx 3, dy -1, err 2. This plots (0,0), (1,0) and (2,1),
        // then stops on (3,1) without drawing it.
        int err = dx + dy;
        const QColor colour = pen.color();
        while (!(x == to.x() && y == to.y())) {
            p.fillRect(x, y, 1, 1, colour);
            const int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += sx; }
            if (e2 <= dx) { err += dx; y += sy; }
        }
    } else {
        // Wider pens use Qt's own line with the flat caps set above.
        p.drawLine(from, to);
    }
    p.setRenderHint(QPainter::Antialiasing, aa);
    p.setPen(old);
}

void TextOut(QPainter& p, int x, int y, const QString& text)
{
    const QFontMetrics fm(p.font());
    // drawText takes the baseline as y, so adding the ascent puts the top of the cell at y.
    p.drawText(x, y + fm.ascent(), text);
}

void FillSolidRect(QPainter& p, const RECT& r, COLORREF c)
{
    if (!r.IsRectEmpty())
        p.fillRect(ToQRect(r), ColorFromRef(c));
}

void FrameRect(QPainter& p, const RECT& r, COLORREF c)
{
    if (r.IsRectEmpty())
        return;
    const QColor colour = ColorFromRef(c);
    // Four one-pixel strips: the bottom and right strips sit at bottom - 1 and right - 1 because
    // those edges are exclusive.
    p.fillRect(QRect(r.left, r.top, r.Width(), 1), colour);
    p.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), colour);
    p.fillRect(QRect(r.left, r.top, 1, r.Height()), colour);
    p.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), colour);
}

QString MapFontFace(const QString& face)
{
    static const struct { const char* windows; const char* installed; } table[] = {
        {"Arial", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Verdana", "DejaVu Sans"},
    };
    for (const auto& row : table)
        if (face.compare(QLatin1String(row.windows), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(row.installed);
    // Unknown faces pass through unchanged.
    return face.isEmpty() ? QStringLiteral("Liberation Sans") : face;
}

namespace {

// Ascent plus descent of `font` at `pixels`
int CellHeight(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    const QFontMetrics fm(font);
    return fm.ascent() + fm.descent();
}

// The largest pixel size whose cell is at most `cell`: the face fills the cell it was asked
// for, and where no size has that cell exactly the text still stays inside it. Found once per
// face, style and cell.
int PixelSizeForCell(const QFont& font, int cell)
{
    QFont probe = font;
    probe.setPixelSize(1);
    // The key uses the font at pixel size 1, so it varies with face and style but not size.
    const QString key = probe.key() + QLatin1Char('/') + QString::number(cell);
    static QMutex mutex;
    static QHash<QString, int> cache;
    {
        const QMutexLocker lock(&mutex);
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return found.value();
    }
    // Start from the face's proportion at a large size, then step to the exact size
    constexpr int kReference = 100;
    const int reference = CellHeight(font, kReference);
    // If the face's cell at 100 pixels were 115, a cell of 16 would start at 16 * 100 / 115 = 13
    // pixels.
    int pixels = reference > 0 ? std::max(1, int((long long)cell * kReference / reference)) : cell;
    while (pixels > 1 && CellHeight(font, pixels) > cell)
        --pixels;
    // Steps up while the next size still fits, for at most 64 steps.
    for (int steps = 0; steps < 64 && CellHeight(font, pixels + 1) <= cell; ++steps)
        ++pixels;
    // The search runs without the lock, so two threads may both compute a key; they reach the same
    // value, and the later insert replaces the earlier one.
    const QMutexLocker lock(&mutex);
    cache.insert(key, pixels);
    return pixels;
}

} // namespace

QFont Font(const QString& face, int height, int weight, bool italic, bool underline)
{
    QFont f(MapFontFace(face));
    // Below 600 is normal, 600 to 699 demi-bold, and 700 or more bold.
    f.setWeight(weight >= 700 ? QFont::Bold : weight >= 600 ? QFont::DemiBold : QFont::Normal);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStyleStrategy(QFont::NoAntialias);
    if (height < 0)
        f.setPixelSize(-height);
    else if (height > 0)
        f.setPixelSize(PixelSizeForCell(f, height));
    else
        f.setPixelSize(13);
    return f;
}

QFont PointFont(const QString& face, int tenthsOfPoint, int weight)
{
    // The divisor 720 is 72 points per inch times 10 tenths, and adding 360 rounds to the nearest
    // pixel. For example, 80 gives 8040 / 720 = 11. The negative height passed on makes 11 the
    // exact pixel size.
    const int pixels = std::max(1, (tenthsOfPoint * 96 + 360) / 720);
    return Font(face, -pixels, weight);
}

} // namespace Gdi
