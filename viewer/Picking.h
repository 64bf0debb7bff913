#pragma once
// What a pick of a particle with the pointer does. The hit test and the matrices it
// takes live with the drawing (render/PickMath.h); the commands get the matrices
// through pickMatricesSource().

#include "render/PickMath.h"
#include "view/ViewState.h"

namespace viewer {

void pickToggle(view::ViewState& v, int x, int y);
void pickCentre(view::ViewState& v, int x, int y);
void pickCentreByNumber(view::ViewState& v);
void pickOverlayCentre(view::ViewState& v, int x, int y);
void pickOverlayAlign(view::ViewState& v, int x, int y);
void applySelectionWindow(view::ViewState& v);
void moveOverlayToCentroid(view::ViewState& v);
void alignOverlayOnSelection(view::ViewState& v);
void addParticleAtSelection(view::ViewState& v);

}  // namespace viewer
