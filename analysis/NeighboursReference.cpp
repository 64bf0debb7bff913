/*
 * Fills the cluster's neighbour lists by measuring every pair of particles and keeping those
 * strictly inside a distance window. Two of the three builds first size the arrays and drop the
 * class tally, while the window build sizes only the counts and lists it writes. Lists and counts
 * use particle numbers from 1, but distance takes indexes from 0, hence the shifts by one. A list
 * never stores more than twelve entries.
 */
#include "analysis/NeighboursReference.h"

#include <ios>
#include <iostream>

#include "analysis/Environment.h"
#include "analysis/Geometry.h"
#include "analysis/Neighbours.h"
#include "cluster/Cluster.h"

using cluster::Cluster;

namespace analysis {

void prepareNeighbourArrays(Cluster& c)
{
    const int n = c.particleCount;
    c.neighboursBuilt = 1;
    // SetBounds takes the upper bound first, so (n, 1) gives the indexes 1..n.
    c.particleClass.SetBounds(n, 1);
    c.neighbourCount.SetBounds(n, 1);
    c.commonNeighbours.SetBounds(12, 1);
    c.commonBonds.SetBounds(4, 1);
    c.classCount.SetBounds(6, 0);
    c.neighbours.SetBounds(n, 1);
    c.classCountValid = 0;
}

void assignClass(Cluster& c, int m, int o)
{
    if (o > 12 || o < 2)
        c.particleClass[m] = 6;
    else if (o == 12)
        classifyEnvironment(c, m);
    else
        c.particleClass[m] = 0;
}

void writeCrowdedDiagnostic(int u, const std::vector<std::pair<int, double>>& listed)
{
    // The listing uses the stream's default notation (six significant digits); the
    // caller's stream settings are put back afterwards.
    const std::ios_base::fmtflags flags = std::cout.flags();
    const std::streamsize precision = std::cout.precision();
    std::cout.flags(std::ios_base::dec | std::ios_base::skipws);
    std::cout.precision(6);
    std::cout << "\n Mas de 12 Vecinos. Particula " << u - 1 << " ";
    int n = 0;
    for (const auto& [w, d] : listed) {
        ++n;
        std::cout << "\n" << w << "(" << d << ")" << "van" << n;
    }
    std::cout.flush();
    std::cout.flags(flags);
    std::cout.precision(precision);
}

std::vector<std::pair<int, double>> bondWindowListing(const Cluster& c, int u)
{
    std::vector<std::pair<int, double>> listed;
    for (int w = 0; w < c.particleCount; ++w) {
        const double d = distance(c, u - 1, w);
        if (c.bondMin < d && d < c.bondMax) listed.emplace_back(w, d);
    }
    return listed;
}

void buildNeighboursReference(Cluster& c)
{
    prepareNeighbourArrays(c);
    const int n = c.particleCount;
    for (int m = 1; m <= n; ++m) {
        c.neighbourCount[m] = 0;
        int o = 0;
        for (int h = 1; h <= n; ++h) {
            const double d = distance(c, m - 1, h - 1);
            if (c.bondMin < d && d < c.bondMax) {
                // o runs on past twelve although storing stops there: with 14 particles in the
                // window the stored count is 12, but assignClass sees 14 and gives class 6.
                ++o;
                if (o <= 12) {
                    c.neighbours[m][o] = h;
                    c.neighbourCount[m] = o;
                }
            }
        }
        assignClass(c, m, o);
    }
}

void buildNeighboursPairwiseReference(Cluster& c)
{
    prepareNeighbourArrays(c);
    const int n = c.particleCount;
    for (int m = 1; m <= n; ++m) {
        // Every count must be zero before the pair loop, because the pass of m also writes into
        // the lists of higher numbers.
        c.neighbourCount[m] = 0;
        c.capa[m - 1] = 0;
    }
    for (int m = 1; m < n; ++m) {
        // Lists stay ascending: lower numbers arrive from earlier passes, then m adds the higher
        // ones. A pair whose o is already full is stored for m alone.
        for (int o = m + 1; o <= n && c.neighbourCount[m] < 12; ++o) {
            const double d = distance(c, m - 1, o - 1);
            if (!(c.bondMin < d && d < c.bondMax)) continue;
            if (c.neighbourCount[o] < 12) c.neighbours[o][++c.neighbourCount[o]] = m;
            c.neighbours[m][++c.neighbourCount[m]] = o;
        }
    }
}

void buildNeighboursInWindowReference(Cluster& c, double low, double high)
{
    const int n = c.particleCount;
    c.neighbourCount.SetBounds(n, 1);
    c.neighbours.SetBounds(n, 1);
    for (int u = 1; u <= n; ++u) {
        int m = 0;
        c.neighbourCount[u] = 0;
        for (int l = 1; l <= n; ++l) {
            const double d = distance(c, u - 1, l - 1);
            if (!(low < d && d < high)) continue;
            ++m;
            if (m <= 12) {
                c.neighbours[u][m] = l;
                c.neighbourCount[u] = m;
            } else {
                // Runs once for each particle beyond the twelfth, so 14 in the window print the
                // listing twice.
                writeCrowdedDiagnostic(u, bondWindowListing(c, u));
            }
        }
    }
}

}  // namespace analysis
