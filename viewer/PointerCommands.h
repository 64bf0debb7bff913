#pragma once
// The pointer, the fit and the shading switch: plain commands over ViewState with no
// graphics call, so tests drive them without a window. The toolkit wiring only turns its
// events into these calls.
//
// - Left drag turns the scene (rotX, rotY: the state the arrow keys turn), half a degree
//   per pixel: dragging right turns like the right arrow, dragging down like the down arrow.
//   With the scene tipped over (rotX between 90 and 270 degrees) dragging right turns like
//   the left arrow, so the side facing the eye still moves with the pointer.
// - Middle drag, or Shift + left drag, moves the scene (transX, transY: the state of the
//   keys , ; . :) so that the cluster's centroid follows the pointer (the origin without one).
// - The wheel zooms in the steps of s (up) and S (down), about the middle of the window
//   at the fitted distance: from the start-up translations exactly as the keys, after a
//   fit or a move without the cluster sliding away from the middle.
// A drag redraws on every motion and prints one status report when its button comes up
// (none when it changed nothing); every wheel step prints one, as its key does.

#include "render/Fit.h"
#include "view/ViewState.h"

namespace viewer {

enum class PointerButton { left, middle, right, wheelUp, wheelDown, other };

// Degrees of turn per pixel of a left drag.
constexpr float kDragDegreesPerPixel = 0.5f;
// Degrees of turn of an arrow key pressed with Shift.
constexpr float kShiftArrowDegrees = 15.0f;

void pointerButton(view::ViewState& v, PointerButton b, bool down, bool shift, int x, int y);
void pointerMotion(view::ViewState& v, int x, int y);


// The reshape of the window: remembers its size (a height of 0 taken as 1) and, after the
// option --fit, fits the cluster to it once.
void windowResized(view::ViewState& v, int width, int height);

// Menu entry "Shaded spheres": switches the lighting of the solid particle shapes.
void toggleShadedSpheres(view::ViewState& v);

// The menu entries after the colour submenus, and their values.
constexpr int kMenuFitToWindow = 100;
constexpr int kMenuShadedSpheres = 101;

}  // namespace viewer
