#pragma once
// The acceptance test of the search's walk: whether a walker moves on to the minimum it
// has just relaxed. Kept apart from the moves so another rule (a threshold, a schedule
// of temperatures, a population's selection) is another class, not another branch.

#include <cmath>

#include "search/Coordinates.h"

namespace search {

class Acceptance {
public:
    virtual ~Acceptance() = default;
    // trial: the relaxed energy of the new minimum; current: the walker's one.
    virtual bool accept(double trial, double current, SearchRandom& random) = 0;
};

// The Metropolis rule at kT (in pair-well depths): downhill and level always, uphill
// with probability exp(-dE / kT). Only an uphill step draws a number.
class MetropolisAcceptance : public Acceptance {
public:
    explicit MetropolisAcceptance(double kT) : kT_(kT) {}
    bool accept(double trial, double current, SearchRandom& random) override
    {
        return trial <= current || random.uniform() < std::exp(-(trial - current) / kT_);
    }

private:
    double kT_;
};

}  // namespace search
