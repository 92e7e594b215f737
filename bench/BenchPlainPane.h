#pragma once
// The floor of showing a picture in a pane: the toolkit's 8-bit output stretched, nearest
// neighbour, into a 32-bit image of the pane's size (black around the picture) and drawn 1:1
// into a plain widget. Plain scalar loops, no smoothing.

// Qt
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QWidget>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmimgle/dcmimage.h>

// std
#include <algorithm>
#include <cstddef>
#include <vector>

// Orvane
#include "bench/BenchBare.h"

namespace Bench {

class PlainPane : public QWidget
{
public:
    /// A pane at `geometry` in `host`, its picture at `target` (pane coordinates).
    PlainPane(QWidget* host, const QRect& geometry, const QRect& target)
        : QWidget(host), m_target(target)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
    }

    const QRect& Target() const { return m_target; }

    /// Stretches `data`, an 8-bit picture of `width` x `height` (grey, or RGB triplets when
    /// `colour`), into the pane's image: each pixel of the target takes the source pixel its
    /// place maps to, every pixel outside it is black.
    void Stretch(const void* data, int width, int height, bool colour)
    {
        if (m_frame.size() != size())
            m_frame = QImage(size(), QImage::Format_RGB32);
        const auto* source = static_cast<const uchar*>(data);
        const int bytesPerPixel = colour ? 3 : 1;
        const int frameWidth = m_frame.width();
        const int frameHeight = m_frame.height();
        // The target's part inside the pane
        const int left = m_target.left();
        const int top = m_target.top();
        const int targetWidth = m_target.width();
        const int targetHeight = m_target.height();
        const int firstX = std::max(0, left);
        const int endX = std::min(frameWidth, left + targetWidth);
        // The source column of each pixel of a line, in bytes
        std::vector<int> column(static_cast<std::size_t>(std::max(0, endX - firstX)));
        for (int x = firstX; x < endX; ++x)
            column[std::size_t(x - firstX)] = (x - left) * width / targetWidth * bytesPerPixel;
        const int* columns = column.data();
        const int count = int(column.size());

        for (int y = 0; y < frameHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_frame.scanLine(y));
            if (!source || y < top || y >= top + targetHeight || count == 0) {
                for (int x = 0; x < frameWidth; ++x)
                    line[x] = qRgb(0, 0, 0);
                continue;
            }
            const uchar* row = source + (y - top) * height / targetHeight * width * bytesPerPixel;
            for (int x = 0; x < firstX; ++x)
                line[x] = qRgb(0, 0, 0);
            QRgb* out = line + firstX;
            if (colour) {
                for (int i = 0; i < count; ++i) {
                    const uchar* pixel = row + columns[i];
                    out[i] = qRgb(pixel[0], pixel[1], pixel[2]);
                }
            } else {
                for (int i = 0; i < count; ++i) {
                    const uchar grey = row[columns[i]];
                    out[i] = qRgb(grey, grey, grey);
                }
            }
            for (int x = endX; x < frameWidth; ++x)
                line[x] = qRgb(0, 0, 0);
        }
    }

    /// The whole floor: the toolkit's render of `image` at a window to 8 bits, stretched, painted.
    void Show(DicomImage* image, double centre, double width)
    {
        Stretch(Bare::Render(image, centre, width), int(image->getWidth()), int(image->getHeight()), !image->isMonochrome());
        repaint();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawImage(QPoint(0, 0), m_frame);
    }

private:
    QRect m_target;
    QImage m_frame;
};

/// The place of a `picture` centred in a pane of `pane`'s size.
inline QRect Centred(const QSize& pane, const QSize& picture)
{
    return QRect(QPoint((pane.width() - picture.width()) / 2, (pane.height() - picture.height()) / 2), picture);
}

} // namespace Bench
