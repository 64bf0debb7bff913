#pragma once
// The walks the search can run, each assembled from its parts (Moves.h, Acceptance.h,
// Starts.h, StepAdaptation.h, Patience.h, BestStore.h, Quench.h, Container.h; the
// unbiased search's own in SurfaceSites.h, LatticeSearch.h, SurfaceMoves.h,
// Population.h). The walk itself (SizeSearch::walk) only runs parts: start, contain,
// relax, move, accept, adapt, restart when stalled. A different search is a different
// assembly here, not a flag the walk tests.

#include <functional>
#include <memory>
#include <vector>

#include "search/Acceptance.h"
#include "search/BestStore.h"
#include "search/Container.h"
#include "search/Coordinates.h"
#include "search/Moves.h"
#include "search/Patience.h"
#include "search/Quench.h"
#include "search/Starts.h"
#include "search/StepAdaptation.h"

namespace search {

// The parts one walker owns.
struct WalkerParts {
    std::unique_ptr<Move> move;
    std::unique_ptr<Acceptance> acceptance;
    StepAdaptation adaptation{0.0};
    Patience patience;   // when the walker takes a new start
    std::unique_ptr<Container> container;   // keeps each cluster together before its quench
    std::unique_ptr<Quench> quench;         // relaxes each start and each moved cluster
};

// The parts of one search: the starts its walkers share, and each walker's own parts.
struct WalkAssembly {
    std::unique_ptr<StartProvider> starts;
    std::function<WalkerParts()> walkerParts;
};

// Plain basin hopping, the reference the full search is compared with: random starts,
// random displacements only, Metropolis at kT, the step adapted; one walk that never
// restarts.
WalkAssembly plainBasinHopping(int n, double kT, double step);

// The full search: the given starts first (records of the table, a cluster file), then
// from 400 particles on the shapes of large clusters (MotifStarts), then the lattice
// cuts, from 57 particles on the tetrahedral packings (TetrahedralStarts), then restarts
// from the best, a shifted lattice cut or a random cluster after a stint without
// improvement; growth moves beside the random displacements from six particles on.
WalkAssembly fullSearch(int n, double kT, double step, std::vector<Positions> starts, const BestStore& best);

// The unbiased search: random starts only (no lattice cut, no record of the table),
// with the moves that reach the multi-funnel sizes from them: the dynamic lattice
// search, surface moves and cap rotations beside the random displacements, and the
// walkers as a population whose stalled members restart from its best or from a new
// random cluster (Population.h). Its results are what a search finds by itself.
WalkAssembly unbiasedSearch(int n, double kT, double step, int walkers, const BestStore& best);

}  // namespace search
