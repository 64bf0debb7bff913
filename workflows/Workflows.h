#pragma once
// The optimisation round trip through kelvix and the matching-driven search workflows.

#include "view/ViewState.h"

namespace workflows {

// Key u: relax the switched-on particles of the current cluster through kelvix, reload,
// compare with the best-energy table and record a new best cluster.
void optimiseCurrentCluster(view::ViewState& v);

// Edit mode 2 keys M, E, m, 6.
void matchingDistanceReport(view::ViewState& v);
void latticeComparison(view::ViewState& v);
void matchingByPotential(view::ViewState& v);
void matchingByPotentialOrdered(view::ViewState& v);

}  // namespace workflows
