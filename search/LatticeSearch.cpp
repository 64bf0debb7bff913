// The dynamic lattice search move (see LatticeSearch.h).
#include "search/LatticeSearch.h"

#include <vector>

#include "search/ParticleEnergies.h"
#include "search/SurfaceSites.h"

using common::ljPairEnergy;

namespace search {

namespace {

// A move must gain at least this much to count as helping, so rounding cannot make
// the loop go round.
constexpr double kGain = 1e-9;

}  // namespace

void LatticeSearchMove::apply(Positions& trialPositions, SearchRandom&, double)
{
    std::vector<double>& trial = trialPositions.values();
    const int n = static_cast<int>(trial.size() / 3);
    if (n < 4) return;
    std::vector<SurfaceSite> sites = vacantSurfaceSites(trialPositions);
    std::vector<double> e = particleEnergies(trialPositions);
    const double overlap2 = kOverlap * kOverlap;
    const int limit = maxMoves_ > 0 ? maxMoves_ : n;

    // The energies of the particles and of the sites follow every move exactly, so each
    // choice is made on the cluster as it now is (unrelaxed).
    for (int moved = 0; moved < limit && !sites.empty(); ++moved) {
        int i = 0;
        for (int k = 1; k < n; ++k)
            if (e[static_cast<std::size_t>(k)] > e[static_cast<std::size_t>(i)]) i = k;
        double* a = &trial[3 * static_cast<std::size_t>(i)];
        std::size_t best = sites.size();
        double bestEnergy = e[static_cast<std::size_t>(i)] - kGain;
        for (std::size_t s = 0; s < sites.size(); ++s) {
            // The site's energy without the moving particle's own share.
            const double es = sites[s].energy - ljPairEnergy(siteSquared(sites[s].p, a));
            if (es < bestEnergy) {
                bestEnergy = es;
                best = s;
            }
        }
        if (best == sites.size()) break;   // the least-bound particle has no better place

        const double from[3] = {a[0], a[1], a[2]};
        const SurfaceSite to = sites[best];
        for (int k = 0; k < n; ++k) {
            if (k == i) continue;
            const double* q = &trial[3 * static_cast<std::size_t>(k)];
            e[static_cast<std::size_t>(k)] += ljPairEnergy(siteSquared(q, to.p)) - ljPairEnergy(siteSquared(q, from));
        }
        e[static_cast<std::size_t>(i)] = bestEnergy;
        for (int d = 0; d < 3; ++d) a[d] = to.p[d];

        // The sites now taken go; the others see the particle at its new place; the place
        // it left is a vacant site from now on.
        std::vector<SurfaceSite> kept;
        kept.reserve(sites.size() + 1);
        for (const SurfaceSite& s : sites) {
            if (siteSquared(s.p, to.p) < overlap2) continue;
            SurfaceSite t = s;
            t.energy += ljPairEnergy(siteSquared(t.p, to.p)) - ljPairEnergy(siteSquared(t.p, from));
            kept.push_back(t);
        }
        SurfaceSite left;
        for (int d = 0; d < 3; ++d) left.p[d] = from[d];
        left.energy = siteProbeEnergy(trialPositions, left.p);
        kept.push_back(left);
        sites.swap(kept);
    }
}

}  // namespace search
