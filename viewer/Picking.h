#pragma once
// Picking particles with the pointer and what a pick does. The hit test takes the
// viewport and the matrices as arguments; the commands get them through
// pickMatricesSource(), which the toolkit wiring points at glGet* and tests replace.

#include <functional>

#include "view/ViewState.h"

struct PickMatrices {
    int viewport[4] = {0, 0, 600, 600};
    double modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Where the pick commands read the matrices from (default: identity model-view, the
// 45-degree perspective of a 600 x 600 window).
std::function<PickMatrices()>& pickMatricesSource();

// Index of the first particle (in index order, within the shell range) whose recorded
// eye position lies within 2 eye units of the pointer ray at (x, y); -1 for none.
int hitTest(const Cluster& c, int x, int y, const PickMatrices& m);

void pickToggle(ViewState& v, int x, int y);
void pickCentre(ViewState& v, int x, int y);
void pickCentreByNumber(ViewState& v);
void pickOverlayCentre(ViewState& v, int x, int y);
void pickOverlayAlign(ViewState& v, int x, int y);
void applySelectionWindow(ViewState& v);
void moveOverlayToCentroid(ViewState& v);
void alignOverlayOnSelection(ViewState& v);
void addParticleAtSelection(ViewState& v);
