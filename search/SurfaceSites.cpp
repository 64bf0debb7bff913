// The vacant surface sites of a cluster (see SurfaceSites.h).
#include "search/SurfaceSites.h"

#include <cmath>

#include "search/GrowthSites.h"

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

double siteProbeEnergy(const Coordinates& x, const double* p, int skip)
{
    const int n = static_cast<int>(x.size() / 3);
    double e = 0.0;
    for (int i = 0; i < n; ++i)
        if (i != skip) e += ljPairEnergy(siteSquared(p, &x[3 * static_cast<std::size_t>(i)]));
    return e;
}

double closestPairDistance(const Coordinates& x)
{
    const int n = static_cast<int>(x.size() / 3);
    double least = 1e300;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double r2 = siteSquared(&x[3 * static_cast<std::size_t>(i)], &x[3 * static_cast<std::size_t>(j)]);
            if (r2 < least) least = r2;
        }
    return std::sqrt(least);
}

std::vector<SurfaceSite> vacantSurfaceSites(const Coordinates& x)
{
    const int n = static_cast<int>(x.size() / 3);
    std::vector<SurfaceSite> sites;
    if (n < 3) return sites;
    auto at = [&](int i) { return &x[3 * static_cast<std::size_t>(i)]; };

    std::vector<std::vector<int>> reach(static_cast<std::size_t>(n));
    std::vector<int> closeCount(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double r2 = siteSquared(at(i), at(j));
            if (r2 < kReach2) {
                reach[static_cast<std::size_t>(i)].push_back(j);
                reach[static_cast<std::size_t>(j)].push_back(i);
            }
            if (r2 < kClose2) {
                ++closeCount[static_cast<std::size_t>(i)];
                ++closeCount[static_cast<std::size_t>(j)];
            }
        }
    auto surface = [&](int i) { return closeCount[static_cast<std::size_t>(i)] < 12; };
    const double overlap2 = kOverlap * kOverlap;
    const double spacing2 = kSiteSpacing * kSiteSpacing;

    for (int i = 0; i < n; ++i) {
        const auto& ri = reach[static_cast<std::size_t>(i)];
        for (int j : ri) {
            if (j <= i || siteSquared(at(i), at(j)) >= kEdge2) continue;
            for (int k : ri) {
                if (k <= j || siteSquared(at(i), at(k)) >= kEdge2 || siteSquared(at(j), at(k)) >= kEdge2) continue;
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
                    for (const SurfaceSite& t : sites)
                        if (siteSquared(s.p, t.p) < spacing2) {
                            free = false;
                            break;
                        }
                    if (!free) continue;
                    s.energy = siteProbeEnergy(x, s.p);
                    sites.push_back(s);
                }
            }
        }
    }
    return sites;
}

}  // namespace search
