#pragma once
// A window as the view renders it and its corner texts name it: RenderWithWindowLevel takes
// whole numbers.

/// Width and centre in the image's values after the modality transformation.
struct RenderWindow
{
    int nWidth = 1;
    int nCentre = 0;
};

/// (width, centre) for RenderWithWindowLevel and the corner texts: each rounded to the nearest
/// whole number, halves up (RoundWindow: 1 / 0.5 keeps 0 black and 1 white, 1 / -0.5 keeps -1
/// black and 0 white), and kept inside the int range; the width at least 1. A value that is not
/// finite counts as 0.
RenderWindow ToRenderWindow(double width, double centre);
