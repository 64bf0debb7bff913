#include "workflows/Workflows.h"
// Placeholder, replaced as this file is written.
void matchingDistanceReport(ViewState&) {}
void latticeComparison(ViewState&) {}
void matchingByPotential(ViewState&) {}
void matchingByPotentialOrdered(ViewState&) {}
