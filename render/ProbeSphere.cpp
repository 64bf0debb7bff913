#include "render/ProbeSphere.h"
// Placeholder, replaced as this file is written.
void applyProbeSphere(ViewState&) {}
void probeSphereToCentroid(ViewState&) {}
void fitProbeSphere(ViewState&) {}
void switchAllOn(ViewState&) {}
void loadSwitchOffList(ViewState&) {}
