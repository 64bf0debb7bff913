// The pair-energy rule (see PairRule.h).
#include "records/PairRule.h"

#include <cmath>

namespace records {

double averagePairEnergy(int n, double energy)
{
    // Needs n of at least 2: a single particle has no pairs and makes the divisor 0.
    return energy / (0.5 * n * (n - 1.0));
}

bool breaksPairRule(int n, double energy, double nextEnergy)
{
    const double here = averagePairEnergy(n, energy);
    const double there = averagePairEnergy(n + 1, nextEnergy);
    // The averages are negative, so fabs keeps the margin positive; equal averages pass.
    return here > there + 1e-12 * std::fabs(there);
}

}  // namespace records
