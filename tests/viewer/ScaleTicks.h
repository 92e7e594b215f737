#pragma once
// The centimetre scales a pane shows, read from a picture of it.

// Qt
#include <QImage>
#include <QString>

/// Why the scale along the top (`horizontal`) or the left of `shot` has no tick every `step`
/// pixels, from a quarter of the side to three quarters: each tick within a pixel of its place
/// (positions are truncated on their way to the screen), in the text colour at 8 pixels from
/// the scale's line, and nothing of it halfway between two; empty when it has them.
inline QString ScaleTickFault(const QImage& shot, bool horizontal, double step)
{
    const auto green = [&](int along) {
        const QPoint p = horizontal ? QPoint(along, 33) : QPoint(33, along);
        return shot.rect().contains(p) && (shot.pixel(p) & 0xFFFFFF) == 0x00FF00u;
    };
    if (!(step >= 4.0))
        return QStringLiteral("a step of %1 pixels is too short to tell").arg(step);
    const int length = horizontal ? shot.width() : shot.height();
    const int last = length - length / 4;
    int count = 0;
    for (double at = length / 4; at <= last; at += step, ++count) {
        const int tick = int(at);
        if (!green(tick - 1) && !green(tick) && !green(tick + 1))
            return QStringLiteral("no tick %1 at %2").arg(count).arg(tick);
        const int half = int(at + step / 2);
        if (at + step <= last && green(half))
            return QStringLiteral("a tick between %1 and %2, at %3").arg(count).arg(count + 1).arg(half);
    }
    return count >= 2 ? QString() : QStringLiteral("%1 ticks").arg(count);
}
