// The walks of the search, assembled from their parts (see Assemblies.h).
#include "tool/search/Assemblies.h"

#include <algorithm>

namespace {

// Share of the full search's steps that are growth moves.
constexpr double kGrowthShare = 0.15;
// Clusters smaller than this have no surface worth repairing: random moves only.
constexpr int kSmallestForGrowth = 6;

}  // namespace

WalkAssembly plainBasinHopping(int n, double kT, double step)
{
    WalkAssembly a;
    a.starts = std::make_unique<RandomStarts>(n);
    a.walkerParts = [kT, step] {
        WalkerParts p;
        p.move = std::make_unique<RandomDisplacement>();
        p.acceptance = std::make_unique<MetropolisAcceptance>(kT);
        p.adaptation = StepAdaptation(step);
        p.patience = Patience(Patience::kNever);
        return p;
    };
    return a;
}

WalkAssembly fullSearch(int n, double kT, double step, std::vector<Coordinates> starts, const BestStore& best)
{
    auto chain = std::make_unique<StartChain>();
    chain->then(std::make_unique<RecordStarts>(std::move(starts)))
        .then(std::make_unique<LatticeStarts>(n))
        .then(std::make_unique<RestartStarts>(n, best));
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
        return p;
    };
    return a;
}
