/*
 * Keeps a picture as a grey or red-green-blue QImage whose pixels can be dropped and rendered
 * again on demand. A restore function, set through SetRestore, fills a fresh CxImage. Defer
 * releases the pixels but remembers their size and format. Pixels, which each reading operation
 * calls first, runs the restore and keeps the result only when both match. Negative, Mirror, Flip
 * and the turns append themselves to the restore chain through Changed, so a re-rendered picture
 * replays them, while loading, clearing, resampling, cropping and GetBits start a picture without
 * one.
 */
#include "platform/CxImage.h"

// Qt
#include <QPainter>
#include <QTransform>

// std
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace {

// Depths of the system's own bitmaps: grey or red-green-blue, nothing else.
QImage Normalised(const QImage& picture)
{
    // A null picture stays null, so callers test the result alone.
    if (picture.isNull())
        return {};
    // Already in one of the two formats: returned as is, still sharing its data with the caller.
    if (picture.format() == QImage::Format_Grayscale8 || picture.format() == QImage::Format_RGB888)
        return picture;
    // Indexed grey becomes 8-bit grey; every other format, indexed colour and alpha included,
    // becomes 24-bit colour, which has no alpha channel.
    if (picture.isGrayscale() && picture.format() == QImage::Format_Indexed8)
        return picture.convertToFormat(QImage::Format_Grayscale8);
    return picture.convertToFormat(QImage::Format_RGB888);
}

QImage::Format FormatOf(DWORD bitsPerPixel)
{
    // Callers accept only 8 or 24 bits before asking, so anything but 8 means 24.
    return bitsPerPixel == 8 ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
}

// Operations repeated on a fresh rendering before the way to render again is dropped: a turn
// or flip of a large picture costs about what its rendering does
constexpr int kMaxRestoreSteps = 8;

quint64 NextGeneration()
{
    // Atomic, so objects on different threads still draw distinct numbers; the first number handed
    // out is 1.
    static std::atomic<quint64> generation{0};
    return ++generation;
}

} // namespace

const QImage& CxImage::Pixels() const
{
    if (!m_bDeferred)
        return m_image;
    // Cleared before rendering, so a failed render is tried once and leaves a null picture. The
    // restore function is kept, so the picture can be deferred again.
    m_bDeferred = false;
    CxImage fresh;
    // For example, deferred at 640x480 in 24 bits, a render that yields 480x640 is rejected and
    // the picture stays empty.
    if (!m_restore || !m_restore(fresh) || fresh.m_bDeferred || fresh.m_image.size() != m_sizeDeferred
        || fresh.m_image.format() != m_formatDeferred)
        m_image = QImage();
    else
        m_image = fresh.m_image;
    return m_image;
}

void CxImage::NewPicture()
{
    // A new picture has nothing to replay, so it loses both the chain and its step count.
    m_bDeferred = false;
    m_restore = nullptr;
    m_nRestoreSteps = 0;
    m_nGeneration = NextGeneration();
}

void CxImage::Changed(const std::function<bool(CxImage&)>& step)
{
    m_nGeneration = NextGeneration();
    if (!m_restore)
        return;
    // Eight steps are chained; the ninth pushes the count to 9 and drops the way to render again
    // altogether.
    if (++m_nRestoreSteps > kMaxRestoreSteps) {
        m_restore = nullptr;
        m_nRestoreSteps = 0;
        return;
    }
    // The earlier chain runs first, and the new step runs only when it succeeded.
    m_restore = [previous = std::move(m_restore), step](CxImage& target) { return previous(target) && step(target); };
}

void CxImage::KeepRestore(const CxImage& source)
{
    m_restore = source.m_restore;
    m_nRestoreSteps = source.m_nRestoreSteps;
}

void CxImage::SetRestore(Restore restore)
{
    m_restore = std::move(restore);
    m_nRestoreSteps = 0;
}

bool CxImage::Defer()
{
    // Already deferred counts as success. Without a restore or pixels, the picture keeps what it
    // has and false is returned.
    if (m_bDeferred)
        return true;
    if (!m_restore || m_image.isNull())
        return false;
    m_sizeDeferred = m_image.size();
    m_formatDeferred = m_image.format();
    m_image = QImage();
    m_bDeferred = true;
    return true;
}

CxImage::CxImage(DWORD)
{
}

// Reading the source may render a deferred one. Without copyPixels, the copy is the same size and
// format filled with zeros, and has no chain.
CxImage::CxImage(const CxImage& source, bool copyPixels, bool, bool)
{
    m_nGeneration = NextGeneration();
    const QImage& pixels = source.Pixels();
    if (pixels.isNull())
        return;
    if (copyPixels) {
        m_image = pixels.copy();
        KeepRestore(source);
    } else {
        m_image = QImage(pixels.size(), pixels.format());
        m_image.fill(0);
    }
}

CxImage& CxImage::operator=(const CxImage& source)
{
    if (this != &source) {
        NewPicture();
        // A deep copy, so later writes through GetBits never reach the source.
        m_image = source.Pixels().copy();
        KeepRestore(source);
    }
    return *this;
}

bool CxImage::CreateFromArray(const BYTE* array, DWORD width, DWORD height, DWORD bitsPerPixel, DWORD bytesPerLine, bool flip)
{
    NewPicture();
    m_image = QImage();
    if (!array || width == 0 || height == 0 || (bitsPerPixel != 8 && bitsPerPixel != 24))
        return false;
    const DWORD rowBytes = width * (bitsPerPixel / 8);
    if (bytesPerLine < rowBytes)
        return false;
    QImage image(int(width), int(height), FormatOf(bitsPerPixel));
    if (image.isNull())
        return false; // too large to allocate
    for (DWORD row = 0; row < height; ++row) {
        const DWORD target = flip ? row : height - 1 - row;
        std::memcpy(image.scanLine(int(target)), array + std::size_t(row) * bytesPerLine, rowBytes);
    }
    m_image = std::move(image);
    return true;
}

bool CxImage::CreateFromHBITMAP(const QImage& picture)
{
    NewPicture();
    m_image = Normalised(picture);
    // Detached, so the object owns its pixels even when Normalised handed back the caller's data.
    if (!m_image.isNull())
        m_image.detach();
    return !m_image.isNull();
}

bool CxImage::Share(const QImage& picture)
{
    NewPicture();
    const QImage::Format format = picture.format();
    // Not converted: another format gives an empty picture, and an accepted one keeps sharing data
    // with the caller.
    m_image = format == QImage::Format_Grayscale8 || format == QImage::Format_RGB888 ? picture : QImage();
    return !m_image.isNull();
}

bool CxImage::LoadResource(int resourceNumber, DWORD imageType)
{
    NewPicture();
    m_image = QImage();
    // Only the JPG type is read; any other type leaves an empty picture and false.
    if (imageType != CXIMAGE_FORMAT_JPG)
        return false;
    QImage picture(QStringLiteral(":/jpg/%1.jpg").arg(resourceNumber), "JPG");
    m_image = Normalised(picture);
    return !m_image.isNull();
}

bool CxImage::Prepare(DWORD width, DWORD height, DWORD bitsPerPixel)
{
    NewPicture();
    if (width == 0 || height == 0 || width > DWORD(INT_MAX / 4) || height > DWORD(INT_MAX) || (bitsPerPixel != 8 && bitsPerPixel != 24)) {
        m_image = QImage();
        return false;
    }
    const QImage::Format format = FormatOf(bitsPerPixel);
    // Reused only when this object alone holds a buffer of that size and format; the old contents
    // stay as they are.
    if (!m_image.isNull() && m_image.isDetached() && m_image.format() == format && m_image.width() == int(width)
        && m_image.height() == int(height))
        return true;
    // A shared picture is left to its other owners, never copied only to be overwritten
    m_image = QImage();
    // The new pixels are uninitialised, and a failed allocation gives a null picture and false.
    m_image = QImage(int(width), int(height), format);
    return !m_image.isNull();
}

BYTE* CxImage::GetBits()
{
    // Whatever is written through it can't be rendered again
    Pixels();
    m_restore = nullptr;
    m_nRestoreSteps = 0;
    m_nGeneration = NextGeneration();
    return m_image.isNull() ? nullptr : m_image.bits();
}

bool CxImage::Copy(const CxImage& source, bool, bool, bool)
{
    if (this == &source)
        return IsValid();
    // Shares the data and copies the deferred state too, so a deferred source is copied without
    // being rendered.
    m_image = source.m_image;
    KeepRestore(source);
    m_bDeferred = source.m_bDeferred;
    m_sizeDeferred = source.m_sizeDeferred;
    m_formatDeferred = source.m_formatDeferred;
    m_nGeneration = NextGeneration();
    return IsValid();
}

bool CxImage::Destroy()
{
    NewPicture();
    m_image = QImage();
    return true;
}

DWORD CxImage::GetBpp() const
{
    if (m_bDeferred)
        return m_formatDeferred == QImage::Format_Grayscale8 ? 8 : 24;
    if (m_image.isNull())
        return 0;
    return m_image.format() == QImage::Format_Grayscale8 ? 8 : 24;
}

bool CxImage::IncreaseBpp(DWORD bits)
{
    Pixels();
    if (bits != 24 || m_image.isNull())
        return false;
    // A new picture even when it is already 24-bit, so the chain is dropped.
    NewPicture();
    if (m_image.format() != QImage::Format_RGB888)
        m_image = m_image.convertToFormat(QImage::Format_RGB888);
    return !m_image.isNull();
}

void CxImage::Clear(BYTE value)
{
    Pixels();
    if (m_image.isNull())
        return;
    NewPicture();
    // Only the pixel bytes of each row are filled: a 10-pixel grey row sets 10 bytes and leaves
    // any scan-line padding.
    const int rowBytes = m_image.width() * (m_image.depth() / 8);
    for (int y = 0; y < m_image.height(); ++y)
        std::memset(m_image.scanLine(y), value, std::size_t(rowBytes));
}

bool CxImage::Negative()
{
    if (Pixels().isNull())
        return false;
    m_image.invertPixels(QImage::InvertRgb);
    // Recorded after the change, so a re-rendered picture is inverted again.
    Changed([](CxImage& target) { return target.Negative(); });
    return true;
}

bool CxImage::Mirror()
{
    if (Pixels().isNull())
        return false;
    m_image = m_image.mirrored(true, false);
    Changed([](CxImage& target) { return target.Mirror(); });
    return true;
}

bool CxImage::Flip()
{
    if (Pixels().isNull())
        return false;
    m_image = m_image.mirrored(false, true);
    Changed([](CxImage& target) { return target.Flip(); });
    return true;
}

bool CxImage::Replace(CxImage* destination, QImage image)
{
    CxImage& target = destination ? *destination : *this;
    // The target starts a new picture without a chain; with a destination, this object keeps its
    // pixels.
    target.NewPicture();
    target.m_image = Normalised(image);
    return !target.m_image.isNull();
}

bool CxImage::Turn(int degrees, CxImage* destination)
{
    if (Pixels().isNull())
        return false;
    // The chain is saved first, because Replace clears it when the destination is this object.
    CxImage kept;
    kept.KeepRestore(*this);
    // Turning a 640x480 picture by 90 degrees yields 480x640.
    if (!Replace(destination, m_image.transformed(QTransform().rotate(degrees))))
        return false;
    // The turned picture renders again as this one and turns
    CxImage& target = destination ? *destination : *this;
    target.KeepRestore(kept);
    target.Changed([degrees](CxImage& fresh) { return fresh.Turn(degrees, nullptr); });
    return true;
}

bool CxImage::RotateRight(CxImage* destination)
{
    return Turn(90, destination);
}

bool CxImage::RotateLeft(CxImage* destination)
{
    return Turn(-90, destination);
}

bool CxImage::Resample(long newWidth, long newHeight, int, CxImage* destination)
{
    if (Pixels().isNull() || newWidth <= 0 || newHeight <= 0)
        return false;
    // Nearest-pixel scaling that ignores the aspect ratio; the result has no chain.
    return Replace(destination, m_image.scaled(int(newWidth), int(newHeight), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

bool CxImage::Resample2(long newWidth, long newHeight, InterpolationMethod method, OverflowMethod, CxImage* destination, bool)
{
    if (Pixels().isNull() || newWidth <= 0 || newHeight <= 0)
        return false;
    // Only nearest neighbour scales fast; any other method scales smoothly.
    const Qt::TransformationMode mode = method == IM_NEAREST_NEIGHBOUR ? Qt::FastTransformation : Qt::SmoothTransformation;
    return Replace(destination, m_image.scaled(int(newWidth), int(newHeight), Qt::IgnoreAspectRatio, mode));
}

bool CxImage::Crop(const RECT& rect, CxImage* destination)
{
    // Right and bottom are exclusive, and reversed corners are accepted. On a 100x100 picture,
    // {-10,-10,50,50} is clipped to 50x50 at the origin.
    const QRect wanted = QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top).normalized();
    const QRect part = wanted.intersected(Pixels().rect());
    // An empty result clears the destination; this object is left as it was.
    if (m_image.isNull() || part.isEmpty()) {
        if (destination)
            destination->Destroy();
        return false;
    }
    return Replace(destination, m_image.copy(part));
}

bool CxImage::Draw2(QPainter* painter, long x, long y, long cx, long cy) const
{
    return Draw(painter, x, y, cx, cy, nullptr, false);
}

bool CxImage::Draw(QPainter* painter, long x, long y, long cx, long cy, const RECT* clip, bool smooth) const
{
    if (!painter || Pixels().isNull())
        return false;
    // A negative width or height draws at the picture's own size; zero draws nothing and returns
    // false.
    const int w = cx < 0 ? m_image.width() : int(cx);
    const int h = cy < 0 ? m_image.height() : int(cy);
    if (w == 0 || h == 0)
        return false;
    // Saved and restored, so the smoothing hint and the clip do not outlast the call on the
    // caller's painter.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    if (clip)
        painter->setClipRect(QRect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top), Qt::IntersectClip);
    painter->drawImage(QRect(int(x), int(y), w, h), m_image);
    painter->restore();
    return true;
}
