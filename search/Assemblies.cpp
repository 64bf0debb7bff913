// The walks of the search, assembled from their parts (see Assemblies.h).
#include "search/Assemblies.h"

#include <algorithm>

#include "numerics/LjQuench.h"
#include "search/LatticeSearch.h"
#include "search/Population.h"
#include "search/SurfaceMoves.h"

using numerics::kQuenchNearFirstFrom;

namespace search {

namespace {

// Share of the full search's steps that are growth moves.
constexpr double kGrowthShare = 0.15;
// From this size on the full search starts from the shapes of large clusters
// (MotifStarts) before the lattice cuts; the size from which its walks quench on the
// near pairs, so below it the search is the one it was.
constexpr int kMotifStartsFrom = kQuenchNearFirstFrom;
// From this size on the full search also starts from the tetrahedral packings
// (TetrahedralStarts), after the lattice cuts (their funnel is the rarer one: of the
// sizes to 150 only 98's): one more than the smallest packing's 56 sites, so that the
// cut holds the central tetrahedron, its caps and its five-fold edges whole. Below it
// the search is the one it was, seed for seed.
constexpr int kTetrahedralStartsFrom = 57;
// Clusters smaller than this have no surface worth repairing: random moves only.
constexpr int kSmallestForGrowth = 6;

// Shares of the unbiased search's steps: the dynamic lattice search, the surface moves
// and the cap rotations; random displacements take the rest. Chosen on LJ38 from
// random starts with one walker (median quenches to the global minimum over 100
// seeds). The lattice search and the surface moves end next to a minimum, so their
// quenches are short; but the lattice search draws nothing, and with half the steps
// given to it a third of the walks were still short of LJ38 after 30 s.
constexpr double kLatticeSearchShare = 0.20;
constexpr double kSurfaceShare = 0.15;
constexpr double kRotationShare = 0.10;
// Share of the unbiased search's restarts that go to the population's best; the rest
// are new random clusters, which leave a funnel the whole population has settled in.
constexpr double kBestRestartShare = 0.2;
// Steps without a clearly lower minimum, per particle, before a walker restarts.
constexpr int kUnbiasedPatiencePerParticle = 3;

// How every walk so far keeps and relaxes its clusters: in the sphere of its size, by
// L-BFGS on the lane sweep to the walks' tolerance.
void relaxInSphere(int n, WalkerParts& p)
{
    p.container = std::make_unique<SphericalContainer>(n);
    p.quench = std::make_unique<LaneQuench>();
}

}  // namespace

WalkAssembly plainBasinHopping(int n, double kT, double step)
{
    WalkAssembly a;
    a.starts = std::make_unique<RandomStarts>(n);
    a.walkerParts = [n, kT, step] {
        WalkerParts p;
        p.move = std::make_unique<RandomDisplacement>();
        p.acceptance = std::make_unique<MetropolisAcceptance>(kT);
        p.adaptation = StepAdaptation(step);
        p.patience = Patience(Patience::kNever);
        relaxInSphere(n, p);
        return p;
    };
    return a;
}

WalkAssembly fullSearch(int n, double kT, double step, std::vector<Positions> starts, const BestStore& best)
{
    auto chain = std::make_unique<StartChain>();
    chain->then(std::make_unique<RecordStarts>(std::move(starts)));
    if (n >= kMotifStartsFrom) chain->then(std::make_unique<MotifStarts>(n));
    chain->then(std::make_unique<LatticeStarts>(n));
    if (n >= kTetrahedralStartsFrom) chain->then(std::make_unique<TetrahedralStarts>(n));
    chain->then(std::make_unique<RestartStarts>(n, best));
    WalkAssembly a;
    a.starts = std::move(chain);
    a.walkerParts = [n, kT, step] {
        WalkerParts p;
        if (n >= kSmallestForGrowth)
            p.move = std::make_unique<MoveMix>(kGrowthShare, std::make_unique<GrowthMove>(),
                                               std::make_unique<RandomDisplacement>());
        else
            p.move = std::make_unique<RandomDisplacement>();
        p.acceptance = std::make_unique<MetropolisAcceptance>(kT);
        p.adaptation = StepAdaptation(step);
        // A walk that stalls has settled in its funnel: restart it after a stint that grows
        // with the size, as a larger cluster has more to rearrange.
        p.patience = Patience(std::max(100, 4 * n));
        relaxInSphere(n, p);
        return p;
    };
    return a;
}

WalkAssembly unbiasedSearch(int n, double kT, double step, int walkers, const BestStore& best)
{
    WalkAssembly a;
    a.starts = std::make_unique<PopulationStarts>(n, best, std::max(1, walkers), kBestRestartShare);
    a.walkerParts = [n, kT, step] {
        WalkerParts p;
        if (n >= kSmallestForGrowth) {
            // One draw per nested mix: each share is of the steps the outer ones left.
            const double rest = 1.0 - kLatticeSearchShare;
            auto rotationOrRandom = std::make_unique<MoveMix>(kRotationShare / (rest - kSurfaceShare),
                                                              std::make_unique<CapRotation>(),
                                                              std::make_unique<RandomDisplacement>());
            auto surfaceOrOthers = std::make_unique<MoveMix>(kSurfaceShare / rest, std::make_unique<SurfaceMove>(),
                                                             std::move(rotationOrRandom));
            p.move = std::make_unique<MoveMix>(kLatticeSearchShare, std::make_unique<LatticeSearchMove>(),
                                               std::move(surfaceOrOthers));
        } else {
            p.move = std::make_unique<RandomDisplacement>();
        }
        p.acceptance = std::make_unique<MetropolisAcceptance>(kT);
        p.adaptation = StepAdaptation(step);
        p.patience = Patience(std::max(100, kUnbiasedPatiencePerParticle * n));
        relaxInSphere(n, p);
        return p;
    };
    return a;
}

}  // namespace search
