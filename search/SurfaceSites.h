#pragma once
// The vacant places on the surface of a cluster where one more particle would sit: the
// points at distance 1 from three mutually touching particles, at least one of them on
// the surface, that no particle overlaps. Each is scored by the pair energy a probe
// particle there would have with the whole cluster. The unbiased search's surface moves
// (LatticeSearchMove, SurfaceMove) put particles on them: a site is where the lattice
// of the cluster's own surface continues, so a particle put there relaxes into a
// well-formed layer instead of a random hole.

#include <vector>

#include "common/PairTerm.h"
#include "search/Coordinates.h"

namespace search {

struct SurfaceSite {
    double p[3];
    double energy;   // probe energy with every particle of the cluster
};

// The vacant sites of x, no two closer than kSiteSpacing, in the order of their
// triangles. Empty for fewer than three particles. The particles near each particle
// come from a grid of cells (analysis/CellGrid.h), the sites taken so far from cells of
// their own; each site's energy is still its probe energy with every particle, summed
// in their order (the moves rank the sites by it, and it is one number everywhere).
std::vector<SurfaceSite> vacantSurfaceSites(const Positions& x);

// The same sites from all pairs and all sites taken so far: the reference the grids are
// held to (the same sites, in the same order, with the same energies).
std::vector<SurfaceSite> vacantSurfaceSitesAllPairs(const Positions& x);

// Two sites closer than this are one; a site closer than kOverlap to a particle is taken.
constexpr double kSiteSpacing = 0.35;
constexpr double kOverlap = 0.8;

inline double siteSquared(const double* a, const double* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Pair energy of a probe at p with every particle of x except `skip` (-1: none).
double siteProbeEnergy(const Positions& x, const double* p, int skip = -1);

// The smallest distance between two particles of x (a large number for fewer than two).
double closestPairDistance(const Positions& x);

}  // namespace search
