#pragma once
// The bitmap class: 8-bit grey or 24-bit red-green-blue pictures over QImage, with exactly the
// operations the viewer calls. A failed operation leaves an empty 0 x 0 bitmap that draws nothing.

// Qt
#include <QImage>
#include <QString>

// std
#include <functional>

// Orvane
#include "platform/WinTypes.h"

class QPainter;

/// Image type code of JPEG pictures, as LoadResource takes it.
constexpr DWORD CXIMAGE_FORMAT_JPG = 3;

/// A bitmap with a width, a height, a depth of 8 (grey levels 0..255) or 24 (bytes red, green,
/// blue, the toolkit's own order) bits per pixel and its rows, top row first. Copies share the
/// picture until one of them changes pixels. Not thread safe: one thread per object.
///
/// A bitmap whose renderer told it how to render it again (SetRestore) may free its pixels
/// (Defer): it keeps its size and depth, and the first use of its pixels renders them again.
/// The turns, flips and the negative carry that way on; any other change of the pixels drops it.
class CxImage
{
public:
    /// Resampling filters of Resample2; any value is accepted, all but IM_NEAREST_NEIGHBOUR smooth.
    enum InterpolationMethod { IM_NEAREST_NEIGHBOUR = 1, IM_BILINEAR = 2, IM_BSPLINE = 3, IM_BICUBIC = 4, IM_BICUBIC2 = 5 };
    enum OverflowMethod { OM_COLOR = 1, OM_BACKGROUND = 2, OM_TRANSPARENT = 3, OM_WRAP = 4, OM_REPEAT = 5, OM_MIRROR = 6 };

    /// An empty bitmap object, not yet valid; `imageType` is ignored.
    explicit CxImage(DWORD imageType = 0);
    /// A new bitmap of the source's size, depth and (with copyPixels) pixels; the other flags are ignored.
    CxImage(const CxImage& source, bool copyPixels = true, bool copySelection = true, bool copyAlpha = true);
    CxImage& operator=(const CxImage& source);
    virtual ~CxImage() = default;

    /// Rebuilds the bitmap from `bytesPerLine`-spaced rows of `array` (copied). With `flip` true
    /// the first row of the array becomes the top row, otherwise the bottom row.
    /// Depth 8 or 24 (red, green, blue) only. False (and an empty bitmap) on bad arguments.
    bool CreateFromArray(const BYTE* array, DWORD width, DWORD height, DWORD bitsPerPixel, DWORD bytesPerLine, bool flip);
    /// Holds a copy of a device picture (a grab of a window or a back buffer), raised to 24 bits
    /// or kept at 8 bits when it is grey.
    bool CreateFromHBITMAP(const QImage& picture);
    /// Holds `picture` itself, an 8-bit grey or 24-bit red-green-blue picture, shared until
    /// either changes (no copy is made). False (and an empty bitmap) for any other picture.
    bool Share(const QImage& picture);
    /// Decodes the "JPG" resource of that number from the program's resources
    /// (":/jpg/<number>.jpg"). False (and an empty bitmap) when there is none.
    bool LoadResource(int resourceNumber, DWORD imageType = CXIMAGE_FORMAT_JPG);
    /// Makes the bitmap `width` x `height` at depth 8 or 24 for a renderer to fill: its own
    /// picture is kept when it has that size and depth and shares its pixels with no other
    /// bitmap, else a new one is made. The pixels are left undefined. False (and an empty
    /// bitmap) on bad arguments or when it can't be allocated.
    bool Prepare(DWORD width, DWORD height, DWORD bitsPerPixel);
    /// The writable pixels of a bitmap made by Prepare: GetHeight() rows GetRowBytes() apart,
    /// top row first. Null for an empty bitmap. Writing through it changes no other bitmap.
    BYTE* GetBits();
    /// Bytes from one row to the next (the width's bytes rounded up to a multiple of 4).
    DWORD GetRowBytes() const { return DWORD(Pixels().bytesPerLine()); }
    /// Becomes the source's picture: size, depth and pixels, shared until either changes.
    bool Copy(const CxImage& source, bool copyPixels = true, bool copySelection = true, bool copyAlpha = true);
    /// Frees the picture; the object stays usable as an empty bitmap.
    bool Destroy();

    bool IsValid() const { return m_bDeferred || !m_image.isNull(); }
    DWORD GetWidth() const { return DWORD(m_bDeferred ? m_sizeDeferred.width() : m_image.width()); }
    DWORD GetHeight() const { return DWORD(m_bDeferred ? m_sizeDeferred.height() : m_image.height()); }
    /// 8 or 24; 0 for an empty bitmap.
    DWORD GetBpp() const;

    /// Converts to 24 bits per pixel in place (only 24 is accepted).
    bool IncreaseBpp(DWORD bits);
    /// Sets every pixel byte to `value`; size and depth kept.
    void Clear(BYTE value = 0);
    /// Inverts every pixel value in place.
    bool Negative();
    /// Exchanges left and right in place.
    bool Mirror();
    /// Exchanges top and bottom in place.
    bool Flip();
    /// Turns 90 degrees clockwise, in place or into `destination`.
    bool RotateRight(CxImage* destination = nullptr);
    /// Turns 90 degrees anticlockwise, in place or into `destination`.
    bool RotateLeft(CxImage* destination = nullptr);
    /// Scales to exactly the new size (mode ignored: nearest pixel), in place or into `destination`.
    bool Resample(long newWidth, long newHeight, int mode = 0, CxImage* destination = nullptr);
    /// Scales to exactly the new size with a smooth filter, in place or into `destination`.
    bool Resample2(long newWidth, long newHeight, InterpolationMethod method = IM_BICUBIC,
                   OverflowMethod overflow = OM_TRANSPARENT, CxImage* destination = nullptr, bool disableAveraging = false);
    /// `destination` receives the part of the bitmap inside `rect` (image pixels), clipped to it.
    bool Crop(const RECT& rect, CxImage* destination);

    /// Draws the whole bitmap stretched into (x, y, cx, cy) without smoothing; a negative
    /// extent means the bitmap's own. Nothing for an empty bitmap.
    bool Draw2(QPainter* painter, long x, long y, long cx = -1, long cy = -1) const;
    /// As Draw2, limited to `clip` when given, smooth when asked.
    bool Draw(QPainter* painter, long x, long y, long cx = -1, long cy = -1, const RECT* clip = nullptr, bool smooth = false) const;

    /// The picture itself (Format_Grayscale8 or Format_RGB888), for drawing and reading pixels.
    const QImage& GetQImage() const { return Pixels(); }

    /// Renders a picture again into the bitmap it is handed: TRUE when it did.
    using Restore = std::function<bool(CxImage&)>;
    /// How the present pixels are rendered again; the renderer sets it after it wrote them.
    void SetRestore(Restore restore);
    bool CanRestore() const { return bool(m_restore); }
    /// Frees the pixels of a bitmap that can render them again, keeping its size and depth;
    /// FALSE (nothing freed) for one that can't. A rendering that fails later, or gives another
    /// size or depth, leaves an empty bitmap.
    bool Defer();
    bool IsDeferred() const { return m_bDeferred; }
    /// Changes with every change of the pixels (not with a Defer or the rendering after it);
    /// never the same for two different pictures of the process.
    quint64 GetGeneration() const { return m_nGeneration; }

private:
    bool Replace(CxImage* destination, QImage image);
    // The pixels, rendered again first when they were deferred
    const QImage& Pixels() const;
    // New pixels from elsewhere: no way to render them again
    void NewPicture();
    // The pixels changed by an operation that can be repeated on a fresh rendering
    void Changed(const std::function<bool(CxImage&)>& step);
    // The source's way to render again, as this bitmap's
    void KeepRestore(const CxImage& source);
    // A quarter turn either way, in place or into `destination`
    bool Turn(int degrees, CxImage* destination);

    mutable QImage m_image;
    Restore m_restore;
    mutable bool m_bDeferred = false;
    QSize m_sizeDeferred;
    QImage::Format m_formatDeferred = QImage::Format_Invalid;
    int m_nRestoreSteps = 0; // operations repeated after the rendering
    quint64 m_nGeneration = 0;
};
