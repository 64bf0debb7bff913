#include "viewer/ViewState.h"
// Placeholder, replaced as this file is written.
ViewState view;
void resetView(ViewState&) {}
