#pragma once
// The plain arithmetic of the thumbnail column: the thumbnail side and list height for a
// monitor height, the fit of a picture into the thumbnail box, the label of a thumbnail, the
// composed thumbnail picture (black box, picture stretched into it, green frame) and the box of
// a picture that found no memory (its words set in the box).

// Qt
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

/// Thumbnail side and list height (pixels) for one monitor height.
struct ThumbnailPaneSize
{
    int nSide = 74;       ///< width and height of one thumbnail
    int nListHeight = 0;  ///< height of the list in the column
};

/// From the monitor height `nMonitorHeight` (pixels): up to 600 a side of 50 and 0.96 of the
/// height, up to 768 60 and 0.95, up to 864 65 and 0.95, above 74 and 0.99 (products truncated).
ThumbnailPaneSize ThumbnailSizeForMonitor(int nMonitorHeight);

/// The list's height in a column `nPaneHeight` pixels high: `nListHeight`, but never past the
/// column's bottom (the list starts 2 pixels down and keeps 2 pixels below it), never
/// negative. A column not laid out yet (height 0 or less) leaves `nListHeight`.
int FitListHeight(int nListHeight, int nPaneHeight);

/// Where a picture of `nWidth` x `nHeight` is drawn in a box of `nBoxWidth` x `nBoxHeight`:
/// its aspect kept, touching two opposite sides, centred along the other axis (halves
/// truncated). An empty rectangle when either picture side is not positive.
QRect FitThumbnail(int nWidth, int nHeight, int nBoxWidth, int nBoxHeight);

/// "<number>", then "_" and the description when there is one.
QString ThumbnailLabel(int nNumber, const QString& strDescription);

/// The thumbnail of `source`: a box of `nBoxWidth` x `nBoxHeight` filled black, the source
/// stretched without smoothing into FitThumbnail's rectangle, a one-pixel green frame on the
/// box's edge. RGB32. A null source gives the black box with its frame.
QImage ComposeThumbnail(const QImage& source, int nBoxWidth, int nBoxHeight);

/// Lines of text in a thumbnail box: the font and the lines, broken at spaces.
struct ThumbnailText
{
    QFont font;
    QStringList lines; ///< empty when the text fits at no size
};

/// `text` set in the box of `nBoxWidth` x `nBoxHeight`, 3 pixels inside its frame: the
/// overlay's face at the largest pixel size from 12 down to 6 at which every line fits the
/// width and all lines the height. Thread safe.
ThumbnailText FitThumbnailText(const QString& text, int nBoxWidth, int nBoxHeight);

/// The thumbnail of a picture that found no memory: the box filled black with its green frame
/// and LoadFailure::kNotEnoughMemory in grey set in it (FitThumbnailText), each line centred.
/// RGB32. Thread safe.
QImage MemoryShortThumbnail(int nBoxWidth, int nBoxHeight);
