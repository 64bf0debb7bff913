#pragma once
// The display pass and its pure helpers. displayScene needs a current graphics context.

#include "viewer/ViewState.h"

struct FlatPoint {
    float u = 0, v = 0;
    int poleFlag = 0;
};

// The flat-map projection of a point on a shell of radius R around the y axis.
FlatPoint flatProject(float x, float y, float z, float R);

// Row of the shell colour table for a shell number (rows 0..30; other numbers: see .cpp).
const float* shellColour(int shell);

void displayScene(ViewState& v);
