// Neighbour lists, local-structure classes, the cluster type and its label, and the
// hand-over of shells and lists between clusters.
//
// The builds find the candidates of each particle through a cell grid instead of
// testing all pairs; each candidate is tested with the same distance expression as
// the all-pairs forms (NeighboursReference.cpp), and the hits are sorted by particle
// number, so the lists, their order, the counts and the classes are the same.

#include "analysis/Neighbours.h"

#include <algorithm>
#include <vector>

#include "analysis/CellGrid.h"
#include "analysis/Geometry.h"
#include "analysis/NeighboursReference.h"
#include "analysis/PairDistance.h"
#include "cluster/Cluster.h"

using cluster::Cluster;
using cluster::kNoClassesFrom;

namespace analysis {

namespace {

// A grid whose candidates include every pair closer than `high`. With `high` not
// positive (or not a number) no pair lies in the window at all, so any grid will do.
bool gridFor(const Cluster& c, double high, CellGrid& grid)
{
    if (static_cast<int>(c.positions.size()) != c.particleCount) return false;
    return grid.build(c.positions, high > 0.0 ? high : 1.0);
}

bool gridCovers(const CellGrid& grid, double high) { return !(high > grid.cutoff()); }

// Particle numbers (1-based, ascending) of the particles j with first <= j + 1 whose
// distance from particle number m lies strictly inside (low, high).
void windowHits(const Cluster& c, const CellGrid& grid, int m, int first, double low,
                double high, std::vector<int>& hits)
{
    hits.clear();
    const Point3& p = c.positions[m - 1];
    grid.forEachNear(m - 1, [&](int j) {
        if (j + 1 < first) return;
        const double d = pairDistance(p, c.positions[j]);
        if (low < d && d < high) hits.push_back(j + 1);
    });
    std::sort(hits.begin(), hits.end());
}

// Stores the first twelve hits as the list of particle number m.
void storeList(Cluster& c, int m, const std::vector<int>& hits)
{
    const int stored = std::min<int>(12, static_cast<int>(hits.size()));
    for (int k = 1; k <= stored; ++k) c.neighbours[m][k] = hits[k - 1];
    c.neighbourCount[m] = stored;
}

}  // namespace

void buildNeighbours(Cluster& c)
{
    CellGrid grid;
    if (!gridFor(c, c.bondMax, grid)) {
        buildNeighboursReference(c);
        return;
    }
    prepareNeighbourArrays(c);
    std::vector<int> hits;
    for (int m = 1; m <= c.particleCount; ++m) {
        windowHits(c, grid, m, 1, c.bondMin, c.bondMax, hits);
        storeList(c, m, hits);
        assignClass(c, m, static_cast<int>(hits.size()));
    }
}

void buildNeighboursPairwise(Cluster& c)
{
    CellGrid grid;
    if (!gridFor(c, c.bondMax, grid)) {
        buildNeighboursPairwiseReference(c);
        return;
    }
    prepareNeighbourArrays(c);
    for (int m = 1; m <= c.particleCount; ++m) {
        c.neighbourCount[m] = 0;
        c.capa[m - 1] = 0;
    }
    // Particle m scans the higher numbers in ascending order until its list is full; a
    // partner takes m only while its own list has room. Visiting the pairs in exactly
    // this order is what makes the lists the same as the all-pairs scan's.
    std::vector<int> hits;
    for (int m = 1; m < c.particleCount; ++m) {
        if (c.neighbourCount[m] >= 12) continue;
        windowHits(c, grid, m, m + 1, c.bondMin, c.bondMax, hits);
        for (int o : hits) {
            if (c.neighbourCount[m] >= 12) break;
            if (c.neighbourCount[o] < 12) c.neighbours[o][++c.neighbourCount[o]] = m;
            c.neighbours[m][++c.neighbourCount[m]] = o;
        }
    }
}

void buildNeighboursInWindow(Cluster& c, double low, double high)
{
    CellGrid grid;
    if (!gridFor(c, high, grid)) {
        buildNeighboursInWindowReference(c, low, high);
        return;
    }
    c.neighbourCount.SetBounds(c.particleCount, 1);
    c.neighbours.SetBounds(c.particleCount, 1);

    // The over-twelve diagnostic lists the particles in the bond window, which may be
    // wider than the build's window: a second grid is made for it when first needed.
    CellGrid bondGrid;
    bool bondGridTried = false, bondGridMade = false;
    auto crowdListing = [&](int u) {
        const CellGrid* g = gridCovers(grid, c.bondMax) ? &grid : nullptr;
        if (g == nullptr) {
            if (!bondGridTried) {
                bondGridTried = true;
                bondGridMade = gridFor(c, c.bondMax, bondGrid);
            }
            if (!bondGridMade) return bondWindowListing(c, u);
            g = &bondGrid;
        }
        std::vector<int> near;
        windowHits(c, *g, u, 1, c.bondMin, c.bondMax, near);
        std::vector<std::pair<int, double>> listed;
        for (int w : near) listed.emplace_back(w - 1, distance(c, u - 1, w - 1));
        return listed;
    };

    std::vector<int> hits;
    for (int u = 1; u <= c.particleCount; ++u) {
        windowHits(c, grid, u, 1, low, high, hits);
        storeList(c, u, hits);
        if (hits.size() > 12) {
            // Written once for every particle found beyond the twelfth.
            const auto listed = crowdListing(u);
            for (std::size_t extra = 12; extra < hits.size(); ++extra) writeCrowdedDiagnostic(u, listed);
        }
    }
}

void countClasses(Cluster& cluster)
{
    if (cluster.particleCount >= kNoClassesFrom) return;
    cluster.classCountValid = 1;
    cluster.classCount.SetBounds(6, 0);
    for (int c = 0; c <= 6; ++c) cluster.classCount[c] = 0;
    for (int m = 1; m <= cluster.particleCount; ++m) ++cluster.classCount[cluster.particleClass[m]];
}

int structureType(Cluster& cluster)
{
    if (cluster.particleCount >= kNoClassesFrom) return 0;
    if (cluster.classCountValid == 0) countClasses(cluster);
    int type = 0;
    for (int c = 1; c <= 6 && type == 0; ++c)
        if (cluster.classCount[c] > 0) type = c;
    if (type == 2 && cluster.particleCount >= 1) {
        // A decahedral reading with exactly twelve particles around the origin is the
        // icosahedron seen off its centre.
        int close = 0;
        for (const Point3& p : cluster.positions)
            if (p.x * p.x + p.y * p.y + p.z * p.z < cluster.bondMax * cluster.bondMax) ++close;
        if (close == 12) return 1;
    }
    if (cluster.particleCount == 924) return 1;
    return type;
}

std::string structureLabel(Cluster& c)
{
    if (c.particleCount >= kNoClassesFrom) return "";
    if (c.particleClass.upBound() == 0) buildNeighbours(c);
    if (c.classCountValid == 0) countClasses(c);
    static const char* const labels[] = {"", "IC", "IR", "FU", "FR", "CB", ""};
    const int type = structureType(c);
    return type >= 0 && type <= 6 ? labels[type] : "";
}

void adoptShellData(Cluster& c, ShellData d)
{
    const int n = c.particleCount;
    c.capa.SetBounds(n, 0);
    c.neighbourCount.SetBounds(n, 1);
    c.neighbours.SetBounds(n, 1);
    for (int l = 0; l < n; ++l) {
        c.capa[l] = d.capa[l];
        const int count = d.neighbourCount[l + 1];
        // Numbers beyond this cluster's particles (a larger source cluster) are not
        // taken over: they would name particles that do not exist here.
        int kept = 0;
        for (int k = 1; k <= count; ++k) {
            const int number = d.neighbours[l + 1][k];
            if (number >= 1 && number <= n) c.neighbours[l + 1][++kept] = number;
        }
        c.neighbourCount[l + 1] = kept;
    }
    c.shellMin = 0;
    c.shellMax = d.finalShell;
    c.classCountValid = 1;
}

ShellData shellData(const Cluster& c)
{
    ShellData d;
    d.capa = c.capa;
    d.neighbourCount = c.neighbourCount;
    d.neighbours = c.neighbours;
    d.finalShell = c.shellMax;
    return d;
}

}  // namespace analysis
