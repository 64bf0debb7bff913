// Per-particle energies (see ParticleEnergies.h).
#include "search/ParticleEnergies.h"

#include "common/PairTerm.h"

using common::ljPairEnergy;

namespace search {

// Visits each pair once and credits its energy to both particles, so the entries add up to twice
// the cluster's energy: a single pair at -1 gives -1 and -1.
std::vector<double> particleEnergies(const Positions& positions)
{
    const std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size() / 3);
    std::vector<double> e(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double v = ljPairEnergy(squaredDistance(&x[3 * i], &x[3 * j]));
            e[static_cast<std::size_t>(i)] += v;
            e[static_cast<std::size_t>(j)] += v;
        }
    return e;
}

}  // namespace search
