#pragma once
// The probe sphere: switching particles by a sphere, fitting it to the switched-on
// particles, switching all back on, and loading a switch-off list.

#include "view/ViewState.h"

void applyProbeSphere(ViewState& v);
void probeSphereToCentroid(ViewState& v);
void fitProbeSphere(ViewState& v);
void switchAllOn(ViewState& v);
void loadSwitchOffList(ViewState& v);
