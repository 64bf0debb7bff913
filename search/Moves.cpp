// The moves of the search's walk (see Moves.h).
#include "search/Moves.h"

#include <utility>
#include <vector>

#include "search/GrowthSites.h"
#include "search/ParticleEnergies.h"

namespace search {

void RandomDisplacement::apply(Coordinates& trial, SearchRandom& random, double stepSize)
{
    for (double& v : trial) v += stepSize * random.symmetric();
}

int weakestParticle(const Coordinates& x)
{
    const std::vector<double> e = particleEnergies(x);
    int weakest = 0;
    for (int i = 1; i < static_cast<int>(e.size()); ++i)
        if (e[static_cast<std::size_t>(i)] > e[static_cast<std::size_t>(weakest)]) weakest = i;
    return weakest;
}

void GrowthMove::apply(Coordinates& trial, SearchRandom&, double)
{
    Coordinates rest = withoutParticle(trial, weakestParticle(trial));
    double site[3];
    bestGrowthSite(rest, site);
    rest.insert(rest.end(), site, site + 3);
    trial.swap(rest);
}

MoveMix::MoveMix(double share, std::unique_ptr<Move> first, std::unique_ptr<Move> second)
    : share_(share), first_(std::move(first)), second_(std::move(second))
{
}

void MoveMix::apply(Coordinates& trial, SearchRandom& random, double stepSize)
{
    last_ = random.uniform() < share_ ? first_.get() : second_.get();
    last_->apply(trial, random, stepSize);
}

}  // namespace search
