/*
 * Rounds a window given in doubles to whole numbers, halves up, clamped into the int range, with
 * the width kept at least 1.
 */
#include "study/WholeWindow.h"

// std
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int RoundHalfUp(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Not floor(value + 0.5): the sum rounds 0.49999999999999994 up
    const double below = std::floor(value);
    // E.g. 2.5 gives 3; -2.5 has floor -3 and difference 0.5, so it gives -2.
    const double rounded = value - below >= 0.5 ? below + 1.0 : below;
    return int(std::clamp(rounded, double(INT_MIN), double(INT_MAX)));
}

} // namespace

WholeWindow RoundWindow(double width, double centre)
{
    WholeWindow window;
    window.nWidth = std::max(1, RoundHalfUp(width));
    window.nCentre = RoundHalfUp(centre);
    return window;
}
