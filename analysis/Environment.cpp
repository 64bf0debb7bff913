// The local-structure class of one particle from its twelve neighbours: the bonds among
// them (30 icosahedral, 25 a five-fold axis of a decahedral packing, 24 fcc or hcp-like
// by the common-neighbour test), every other count class 5. Both neighbour builds (the
// cell-grid ones in Neighbours.cpp and the all-pairs ones in NeighboursReference.cpp)
// classify through it.

#include "analysis/Environment.h"

#include <algorithm>

#include "analysis/Geometry.h"
#include "cluster/Cluster.h"

using cluster::Cluster;

namespace analysis {

namespace {

// Bond table of an environment: bond[i][k] tells whether the distance between the
// neighbours n[i] and n[k] lies in the bond window. Every test of the classification is
// between two of the twelve, so each distance is computed once here (distance(a, b)
// and distance(b, a) are the same number).
struct BondTable {
    bool bond[13][13];
};

void fillBondTable(const Cluster& c, const int* n, BondTable& t)
{
    for (int i = 1; i <= 12; ++i)
        for (int k = i; k <= 12; ++k) {
            const double d = distance(c, n[i] - 1, n[k] - 1);
            t.bond[i][k] = t.bond[k][i] = c.bondMin < d && d < c.bondMax;
        }
}

// Number of bonds among the twelve neighbours.
int bondsAmong(const BondTable& t)
{
    int bonds = 0;
    for (int i = 1; i <= 12; ++i)
        for (int k = i + 1; k <= 12; ++k)
            if (t.bond[i][k]) ++bonds;
    return bonds;
}

// Common-neighbour test of a 24-bond environment: true when, for each of the first
// seven neighbours, its first four common neighbours form two separate bonded pairs
// (a face-centred cubic site). A neighbour with fewer than four common neighbours
// fails the test: the missing places count as particles without bonds, so their
// factor, and the product, is 0 (such an environment is class 4, not 3).
bool fccCommonNeighbours(Cluster& c, const int* n, const BondTable& t)
{
    long long product = 1;
    for (int tIndex = 1; tIndex <= 7; ++tIndex) {
        int common[13];   // places in n[] of the common neighbours, in list order
        int found = 0;
        for (int u = 1; u <= 12; ++u)
            if (t.bond[tIndex][u]) {
                common[++found] = u;
                c.commonNeighbours[found] = n[u];
            }
        const int examined = std::min(found, 4);
        for (int q = 1; q <= 4; ++q) {
            int bonds = 0;
            if (q <= examined)
                for (int r = 1; r <= examined; ++r)
                    if (t.bond[common[q]][common[r]]) ++bonds;
            c.commonBonds[q] = bonds;
        }
        product *= static_cast<long long>(c.commonBonds[1]) * c.commonBonds[2] *
                   c.commonBonds[3] * c.commonBonds[4];
        if (product == 0) break;   // stays 0 whatever follows
    }
    return product == 1;
}

}  // namespace

void classifyEnvironment(Cluster& c, int m)
{
    int n[13] = {0};
    for (int i = 1; i <= 12; ++i) n[i] = c.neighbours[m][i];
    BondTable table;
    fillBondTable(c, n, table);
    const int bonds = bondsAmong(table);
    if (bonds == 30)
        c.particleClass[m] = 1;   // icosahedral
    else if (bonds == 25)
        c.particleClass[m] = 2;   // five-fold axis of a decahedral packing
    else if (bonds == 24)
        c.particleClass[m] = fccCommonNeighbours(c, n, table) ? 3 : 4;   // fcc : hcp-like
    else
        c.particleClass[m] = 5;
}

}  // namespace analysis
