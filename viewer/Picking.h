#pragma once
// What a pick of a particle with the pointer does. The hit test and the matrices it
// takes live with the drawing (render/PickMath.h); the commands get the matrices
// through pickMatricesSource().

#include "render/PickMath.h"
#include "view/ViewState.h"

void pickToggle(ViewState& v, int x, int y);
void pickCentre(ViewState& v, int x, int y);
void pickCentreByNumber(ViewState& v);
void pickOverlayCentre(ViewState& v, int x, int y);
void pickOverlayAlign(ViewState& v, int x, int y);
void applySelectionWindow(ViewState& v);
void moveOverlayToCentroid(ViewState& v);
void alignOverlayOnSelection(ViewState& v);
void addParticleAtSelection(ViewState& v);
