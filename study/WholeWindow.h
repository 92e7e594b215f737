#pragma once
// The window every rendering of a monochrome image takes and the corner texts name: whole
// numbers. The toolkit's linear window of centre c and width w shows the values up to
// c - 0.5 - (w - 1) / 2 black, those above c - 0.5 + (w - 1) / 2 white, and spreads the ones
// between over the greys.

/// A window of the image's values after the modality transformation, in whole numbers: the
/// width at least 1, both inside the int range.
struct WholeWindow
{
    int nWidth = 1;
    int nCentre = 0;
};

/// (width, centre) rounded to the nearest whole numbers, halves up: a centre of k + 0.5
/// becomes k + 1, which keeps the whole values an odd width shows black and white as they were
/// (only the greys between move by half a step); rounded down, the value at the black border
/// would turn grey. The width is at least 1; a value that is not finite counts as 0.
WholeWindow RoundWindow(double width, double centre);
