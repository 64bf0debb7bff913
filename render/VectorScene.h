#pragma once
// What a frame shows, as flat shapes for a vector figure: every drawn particle a disc
// and every drawn bond a line, in window coordinates (x right, y up, as the frame's
// pixels) with their depth in front of the eye, seen through the viewer's camera with
// the same visibility, switches, shell colours and bond windows as the frame. Nothing
// here needs a graphics context.

#include <string>
#include <vector>

#include "view/ViewState.h"

namespace render {

struct VectorDisc {
    double x = 0, y = 0, radius = 0;   // window pixels
    double depth = 0;                  // distance in front of the eye
    float colour[3] = {0, 0, 0};
    bool solid = true;                 // false: the wire spheres of display mode 0
    int number = -1;                   // the particle's label, -1 for none
};

// Half a bond: from a particle's centre (x0, y0) to the bond's middle (x1, y1).
struct VectorBond {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double depth = 0;                  // of the particle it starts from
    float colour[3] = {0.2f, 0.2f, 0.2f};
};

struct VectorScene {
    int width = 600, height = 600;
    std::vector<VectorDisc> discs;
    std::vector<VectorBond> bonds;
};

// The particles' sizes are the frame's (ViewState::particleRadius included), seen through
// the view's projection (ViewState::orthographic) in its colours (ViewState::colours).
// The current cluster is drawn in its display mode, the
// overlay one mode lower, as the frame draws them; probe maps, the probe sphere, force
// arrows, the lattice box and the reference frame are not part of a figure.
VectorScene vectorSceneOf(view::ViewState& v, int width, int height);

}  // namespace render
