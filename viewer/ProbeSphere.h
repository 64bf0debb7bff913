#pragma once
// The probe sphere: switching particles by a sphere, fitting it to the switched-on
// particles, switching all back on, and loading a switch-off list.

#include "view/ViewState.h"

namespace viewer {

void applyProbeSphere(view::ViewState& v);
void probeSphereToCentroid(view::ViewState& v);
void fitProbeSphere(view::ViewState& v);
void switchAllOn(view::ViewState& v);
void loadSwitchOffList(view::ViewState& v);

}  // namespace viewer
