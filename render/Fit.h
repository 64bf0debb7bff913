#pragma once
// Fitting the scene to a window: the scale and translations that make the current
// cluster fill about 80 % of the window through the viewer's camera. The menu entry "Fit
// to window", the option --fit of the viewer and clustertool render --fit use it; no
// graphics context is needed.

#include "view/ViewState.h"

namespace render {

// Distance of the fitted cluster's centre from the eye: the start-up view's distance.
constexpr double kFitDistance = 300.0;

// The scale and translations that make the current cluster (the overlay when there is
// none) fill about 80 % of a window of this size in the current rotation: every
// particle, with room for the largest particle shape, lies inside the middle 80 % of the
// width and of the height, and inside the depth range. Its centre stays 300 units in
// front of the eye, as in the start-up view. A cluster drawn as the flat shell map is
// fitted by its places on the map. With a particle radius of its own
// (ViewState::particleRadius, a figure's) the spheres as drawn at the fitted scale lie
// inside that span, edges and all; a figure drawn through the parallel projection
// (ViewState::orthographic) is fitted through it. False, with nothing changed, when there is no cluster
// or all its particles lie on one point.
bool fitToWindow(view::ViewState& v, int width, int height);

}  // namespace render
