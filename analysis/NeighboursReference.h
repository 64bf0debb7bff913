#pragma once
// The neighbour builds in their plain all-pairs form, and the pieces they share with
// the cell-grid builds of Neighbours.cpp. The all-pairs forms define the results: the
// fast builds must give the same lists in the same order, the same counts and the
// same classes. They are also the fallback when no grid can be built.

#include <utility>
#include <vector>

namespace cluster { class Cluster; }

namespace analysis {

// Common preparation of buildNeighbours and buildNeighboursPairwise: marks the lists
// as built, re-dimensions the per-particle arrays to the particle numbers 1..N (and
// the scratch arrays), and clears classCountValid.
void prepareNeighbourArrays(cluster::Cluster& c);

// Class of particle number m from its o particles in the window: 6 for fewer than two
// or more than twelve, the bond classification for exactly twelve, otherwise 0.
void assignClass(cluster::Cluster& c, int m, int o);

// "\n Mas de 12 Vecinos. Particula <u-1> " and then one "\n<w>(<d>)van<n>" per
// particle w (0-based) of `listed`, written to std::cout in the default notation.
void writeCrowdedDiagnostic(int u, const std::vector<std::pair<int, double>>& listed);

// The particles (0-based, ascending) in the (bondMin, bondMax) window of particle
// number u, with their distances, found by scanning every particle.
std::vector<std::pair<int, double>> bondWindowListing(const cluster::Cluster& c, int u);

void buildNeighboursReference(cluster::Cluster& c);
void buildNeighboursPairwiseReference(cluster::Cluster& c);
void buildNeighboursInWindowReference(cluster::Cluster& c, double low, double high);

}  // namespace analysis
