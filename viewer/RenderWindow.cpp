/*
 * Turns a window width and centre given as doubles into RenderWindow's integer pair, rounding them
 * through RoundWindow.
 */
#include "viewer/RenderWindow.h"

// Orvane
#include "study/WholeWindow.h"

RenderWindow ToRenderWindow(double width, double centre)
{
    const WholeWindow whole = RoundWindow(width, centre);
    RenderWindow window;
    window.nWidth = whole.nWidth;
    window.nCentre = whole.nCentre;
    return window;
}
