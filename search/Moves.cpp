// The moves of the search's walk (see Moves.h).
#include "search/Moves.h"

#include <utility>
#include <vector>

#include "search/GrowthSites.h"
#include "search/ParticleEnergies.h"

namespace search {

// Turns a walker's trial cluster in place into the next one to relax, by random displacement, by
// regrowing the weakest particle, or by a weighted choice between two moves. The particle count
// stays the same in each.
void RandomDisplacement::apply(Positions& trialPositions, SearchRandom& random, double stepSize)
{
    std::vector<double>& trial = trialPositions.values();
    for (double& v : trial) v += stepSize * random.symmetric();
}

int weakestParticle(const Positions& x)
{
    const std::vector<double> e = particleEnergies(x);
    int weakest = 0;
    for (int i = 1; i < static_cast<int>(e.size()); ++i)
        if (e[static_cast<std::size_t>(i)] > e[static_cast<std::size_t>(weakest)]) weakest = i;
    return weakest;
}

// The regrown particle is appended, so it ends up last whatever its index was; nothing may rely on
// particle numbers surviving this move.
void GrowthMove::apply(Positions& trial, SearchRandom&, double)
{
    Positions rest = withoutParticle(trial, weakestParticle(trial));
    double site[3];
    bestGrowthSite(rest, site);
    rest.push_back({site[0], site[1], site[2]});
    trial.swap(rest);
}

MoveMix::MoveMix(double share, std::unique_ptr<Move> first, std::unique_ptr<Move> second)
    : share_(share), first_(std::move(first)), second_(std::move(second))
{
}

void MoveMix::apply(Positions& trial, SearchRandom& random, double stepSize)
{
    // Stored before the call because name() forwards to it; the unique_ptrs keep ownership.
    last_ = random.uniform() < share_ ? first_.get() : second_.get();
    last_->apply(trial, random, stepSize);
}

}  // namespace search
