#pragma once
// What the screen shows of a progress window: grabbed from the window system (not rendered
// anew), so that a window the event loop never got to paint shows as unpainted.

// Qt
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>

// Orvane
#include "controls/CProgressWnd.h"

struct ProgressWindowShot
{
    bool bPainted = false;   ///< the screen holds a picture of the whole window
    int nTextInk = 0;        ///< dark pixels where the text line lays out its text
    int nStrayInk = 0;       ///< dark pixels of the text line beyond its text
    double dFilled = 0.0;    ///< part of the bar's width drawn in the bar's fill
};

/// The progress window as the screen shows it now.
inline ProgressWindowShot ShootProgressWindow(const CProgressWnd& progress)
{
    ProgressWindowShot shot;
    QWidget* window = progress.GetSafeHwnd();
    if (!window || !progress.m_wndText || !progress.m_wndProgress)
        return shot;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QImage image = screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    if (image.size() != window->size())
        return shot;
    // A painted window is not one flat colour
    const QRgb corner = image.pixel(0, 0);
    for (int y = 0; y < image.height() && !shot.bPainted; ++y)
        for (int x = 0; x < image.width() && !shot.bPainted; ++x)
            shot.bPainted = image.pixel(x, y) != corner;

    // The text line: ink inside the advance of its text, none beyond it
    const QRect line = progress.m_wndText->geometry() & image.rect();
    const int textEnd = line.left() + QFontMetrics(progress.m_wndText->font()).horizontalAdvance(progress.m_wndText->text()) + 1;
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++(x < textEnd ? shot.nTextInk : shot.nStrayInk);

    // The bar: its fill is the style's highlight, a saturated colour beside a grey or white groove
    const QRect bar = progress.m_wndProgress->geometry() & image.rect();
    const int middle = bar.center().y();
    int filled = 0;
    for (int x = bar.left(); x <= bar.right(); ++x)
        if (QColor(image.pixel(x, middle)).hsvSaturation() > 80)
            ++filled;
    shot.dFilled = bar.width() > 0 ? double(filled) / bar.width() : 0.0;
    return shot;
}
