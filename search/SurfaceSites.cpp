// The vacant surface sites of a cluster (see SurfaceSites.h).
#include "search/SurfaceSites.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "analysis/CellGrid.h"
#include "common/Positions.h"
#include "search/GrowthSites.h"

using analysis::CellGrid;

using common::ljPairEnergy;

namespace search {

namespace {

// Two particles closer than this form an edge of a site's triangle. Wider than the
// close-neighbour distance so that the right triangles of a square facet count too:
// the fourfold hollow of an fcc (100) face is a site as well.
constexpr double kEdge2 = 1.5 * 1.5;
// Particles with fewer than 12 neighbours this close are on the surface.
constexpr double kClose2 = 1.35 * 1.35;
// A point at distance 1 from particle i can only be overlapped by particles this close
// to i (1 + kOverlap, with a margin).
constexpr double kReach2 = 1.9 * 1.9;

}  // namespace

double siteProbeEnergy(const Positions& positions, const double* p, int skip)
{
    const std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size() / 3);
    double e = 0.0;
    for (int i = 0; i < n; ++i)
        if (i != skip) e += ljPairEnergy(siteSquared(p, &x[3 * static_cast<std::size_t>(i)]));
    return e;
}

double closestPairDistance(const Positions& positions)
{
    const std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size() / 3);
    double least = 1e300;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double r2 = siteSquared(&x[3 * static_cast<std::size_t>(i)], &x[3 * static_cast<std::size_t>(j)]);
            if (r2 < least) least = r2;
        }
    return std::sqrt(least);
}

namespace {

// The particles within kReach2 of each particle (ascending) and how many are within
// kClose2: from all pairs, or from the cells of a grid (the same lists).
struct NearLists {
    std::vector<std::vector<int>> reach;
    std::vector<int> closeCount;
};

NearLists allPairLists(const Positions& positions)
{
    const std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size() / 3);
    auto at = [&](int i) { return &x[3 * static_cast<std::size_t>(i)]; };
    NearLists l;
    l.reach.resize(static_cast<std::size_t>(n));
    l.closeCount.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double r2 = siteSquared(at(i), at(j));
            if (r2 < kReach2) {
                l.reach[static_cast<std::size_t>(i)].push_back(j);
                l.reach[static_cast<std::size_t>(j)].push_back(i);
            }
            if (r2 < kClose2) {
                ++l.closeCount[static_cast<std::size_t>(i)];
                ++l.closeCount[static_cast<std::size_t>(j)];
            }
        }
    return l;
}

// The same lists from a grid of cells as wide as the reach: only the particles of the
// neighbouring cells are tested. False when the grid cannot be built (a position that
// is not finite).
bool gridLists(const Positions& positions, NearLists& l)
{
    const std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size() / 3);
    Positions points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) points[static_cast<std::size_t>(i)] = {x[3 * i], x[3 * i + 1], x[3 * i + 2]};
    CellGrid grid;
    if (!grid.build(points, std::sqrt(kReach2))) return false;
    l.reach.assign(static_cast<std::size_t>(n), {});
    l.closeCount.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        auto& ri = l.reach[static_cast<std::size_t>(i)];
        const double* a = &x[3 * static_cast<std::size_t>(i)];
        grid.forEachNear(i, [&](int j) {
            if (j == i) return;
            const double r2 = siteSquared(a, &x[3 * static_cast<std::size_t>(j)]);
            if (r2 < kReach2) ri.push_back(j);
            if (r2 < kClose2) ++l.closeCount[static_cast<std::size_t>(i)];
        });
        std::sort(ri.begin(), ri.end());
    }
    return true;
}

// Sites already taken, in cells of kSiteSpacing: a new site closer than the spacing to
// one of them can only lie in its cell or a neighbouring one.
class TakenSites {
public:
    bool near(const double* p, const std::vector<SurfaceSite>& sites, double spacing2) const
    {
        const long c[3] = {cell(p[0]), cell(p[1]), cell(p[2])};
        for (long a = c[0] - 1; a <= c[0] + 1; ++a)
            for (long b = c[1] - 1; b <= c[1] + 1; ++b)
                for (long d = c[2] - 1; d <= c[2] + 1; ++d) {
                    const auto it = cells_.find(key(a, b, d));
                    if (it == cells_.end()) continue;
                    for (int k : it->second)
                        if (siteSquared(p, sites[static_cast<std::size_t>(k)].p) < spacing2) return true;
                }
        return false;
    }
    void add(const double* p, int k) { cells_[key(cell(p[0]), cell(p[1]), cell(p[2]))].push_back(k); }

private:
    static long cell(double v) { return static_cast<long>(std::floor(v / kSiteSpacing)); }
    static long long key(long a, long b, long c)
    {
        return (static_cast<long long>(a & 0x1fffff) << 42) | (static_cast<long long>(b & 0x1fffff) << 21) |
               static_cast<long long>(c & 0x1fffff);
    }
    std::unordered_map<long long, std::vector<int>> cells_;
};

std::vector<SurfaceSite> sitesOf(const Positions& positions, const NearLists& l, bool taken)
{
    const std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size() / 3);
    std::vector<SurfaceSite> sites;
    auto at = [&](int i) { return &x[3 * static_cast<std::size_t>(i)]; };
    auto surface = [&](int i) { return l.closeCount[static_cast<std::size_t>(i)] < 12; };
    const double overlap2 = kOverlap * kOverlap;
    const double spacing2 = kSiteSpacing * kSiteSpacing;
    TakenSites cells;

    // The triangles' edges from each particle (closer than kEdge2, ascending): the
    // particles its triangles can have, a third of those within reach.
    std::vector<int> edges;
    for (int i = 0; i < n; ++i) {
        const auto& ri = l.reach[static_cast<std::size_t>(i)];
        edges.clear();
        for (int j : ri)
            if (j > i && siteSquared(at(i), at(j)) < kEdge2) edges.push_back(j);
        for (int j : edges) {
            for (int k : edges) {
                if (k <= j || siteSquared(at(j), at(k)) >= kEdge2) continue;
                if (!(surface(i) || surface(j) || surface(k))) continue;
                // The circumcentre of the triangle and the two points on its normal at
                // distance 1 from the three corners.
                double apex[2][3];
                if (!unitApexes(at(i), at(j), at(k), apex)) continue;
                for (const double* q : apex) {
                    SurfaceSite s;
                    for (int d = 0; d < 3; ++d) s.p[d] = q[d];
                    bool free = true;
                    for (int m : ri)
                        if (m != j && m != k && siteSquared(s.p, at(m)) < overlap2) {
                            free = false;
                            break;
                        }
                    if (!free) continue;
                    if (taken) {
                        if (cells.near(s.p, sites, spacing2)) continue;
                    } else {
                        for (const SurfaceSite& t : sites)
                            if (siteSquared(s.p, t.p) < spacing2) {
                                free = false;
                                break;
                            }
                        if (!free) continue;
                    }
                    s.energy = siteProbeEnergy(positions, s.p);
                    if (taken) cells.add(s.p, static_cast<int>(sites.size()));
                    sites.push_back(s);
                }
            }
        }
    }
    return sites;
}

}  // namespace

std::vector<SurfaceSite> vacantSurfaceSites(const Positions& positions)
{
    const std::vector<double>& x = positions.values();
    if (x.size() / 3 < 3) return {};
    NearLists l;
    if (!gridLists(positions, l)) return vacantSurfaceSitesAllPairs(positions);
    return sitesOf(positions, l, true);
}

std::vector<SurfaceSite> vacantSurfaceSitesAllPairs(const Positions& positions)
{
    const std::vector<double>& x = positions.values();
    if (x.size() / 3 < 3) return {};
    return sitesOf(positions, allPairLists(positions), false);
}

}  // namespace search
