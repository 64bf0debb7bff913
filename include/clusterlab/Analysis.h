#pragma once
// The analysis of a cluster, loaded as the viewer loads a file: the values `clustertool
// info` prints (energy, largest gradient norm, structure type and label, the particles in
// each local-structure class, the shells), each particle's class and shell, the growth
// sites, and the comparison of two clusters.

#include <array>
#include <string>
#include <vector>

#include "clusterlab/Formats.h"

namespace clusterlab {

struct Analysis {
    int n = 0;
    double energy = 0.0;                 // the viewer's energy (not finite: coinciding)
    double gradientNorm = 0.0;           // largest per-particle gradient norm
    int type = 0;                        // structure type T
    std::string label;                   // IC, IR, FU, FR, CB or empty
    std::array<int, 7> classes{};        // particles in each class 0..6
    int shellMax = 0;                    // the last shell
    std::vector<int> perShell;           // particles per shell, 0 (the core) first
    int unshelled = 0;                   // particles in no shell
    std::vector<int> particleClass;      // each particle's class (-1: none)
    std::vector<int> particleShell;      // each particle's shell (99: none)
};

Analysis analyse(const Cluster& c);

// The lowest-energy place for one more particle (the search's growth site, in the
// cluster's unit) and the energy it would have there; and the viewer's growth-site probe
// search (the lowest probe energy over its site map).
struct GrowthSite {
    Point site;
    double energy = 0.0;
};
GrowthSite bestGrowthSite(const Cluster& c);
double growthSiteProbeEnergy(const Cluster& c);

// The viewer's particle-by-particle comparison (ComparaApaga, key M; it prints the
// viewer's console lines): each particle of b takes the first free particle of a closer
// than tolerance (in our unit); the particles of each left without a partner and the
// largest nearest distance.
struct Comparison {
    int unpairedA = 0;
    int unpairedB = 0;
    int unpaired = 0;            // both together
    double largestNearest = 0.0;
};
Comparison compare(const Cluster& a, const Cluster& b, double tolerance = 0.33);

}  // namespace clusterlab
