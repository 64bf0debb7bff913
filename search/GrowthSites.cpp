// Growth sites (see GrowthSites.h).
#include "search/GrowthSites.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/CellGrid.h"
#include "common/PairTerm.h"
#include "common/Positions.h"

using analysis::CellGrid;

using common::ljPairEnergy;

namespace search {

namespace {

// Pair energy a probe at p would have with every particle of x.
double probe(const Positions& positions, const double* p)
{
    const std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size() / 3);
    double e = 0.0;
    for (int i = 0; i < n; ++i) {
        // Works on squared distances: 0.64 is 0.8 squared. The 1e30 returned for an overlap equals
        // the starting best in bestGrowthSite, whose strict comparison therefore never picks such
        // a point.
        const double r2 = squaredDistance(p, &x[3 * i]);
        if (r2 < 0.64) return 1e30;   // would overlap a particle
        e += ljPairEnergy(r2);
    }
    return e;
}

}  // namespace

// Finds the circumcentre as an offset from a, then goes up and down the normal by the height that
// makes the distance to the corners 1. When it returns false, apex is left unwritten, so callers
// must test the result first.
bool unitApexes(const double* a, const double* b, const double* c, double apex[2][3])
{
    double ab[3], ac[3], nrm[3];
    for (int d = 0; d < 3; ++d) {
        ab[d] = b[d] - a[d];
        ac[d] = c[d] - a[d];
    }
    nrm[0] = ab[1] * ac[2] - ab[2] * ac[1];
    nrm[1] = ab[2] * ac[0] - ab[0] * ac[2];
    nrm[2] = ab[0] * ac[1] - ab[1] * ac[0];
    const double nn = nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2];
    // nn is the squared length of the cross product, four times the squared area; near zero the
    // corners are almost collinear and the divisions by nn below would blow up.
    if (nn < 1e-12) return false;
    const double abab = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    const double acac = ac[0] * ac[0] + ac[1] * ac[1] + ac[2] * ac[2];
    // circumcentre offset = (|ab|^2 (ac x n) + |ac|^2 (n x ab)) / (2 |n|^2)
    const double acxn[3] = {ac[1] * nrm[2] - ac[2] * nrm[1], ac[2] * nrm[0] - ac[0] * nrm[2],
                            ac[0] * nrm[1] - ac[1] * nrm[0]};
    const double nxab[3] = {nrm[1] * ab[2] - nrm[2] * ab[1], nrm[2] * ab[0] - nrm[0] * ab[2],
                            nrm[0] * ab[1] - nrm[1] * ab[0]};
    double cc[3], r2 = 0.0;
    for (int d = 0; d < 3; ++d) {
        const double o = (abab * acxn[d] + acac * nxab[d]) / (2.0 * nn);
        cc[d] = a[d] + o;
        // Corner a lies on the circumcircle, so the squared length of the offset is the squared
        // circumradius.
        r2 += o * o;
    }
    if (r2 >= 1.0) return false;
    // nrm is not normalised, so the height sqrt(1 - r2) is divided by its length here. For a unit
    // equilateral triangle r2 = 1/3 and nn = 0.75, so h = 0.943, and times |nrm| = 0.866 the apex
    // stands 0.816 above the plane.
    const double h = std::sqrt((1.0 - r2) / nn);
    const int signs[2] = {1, -1};
    for (int k = 0; k < 2; ++k)
        for (int d = 0; d < 3; ++d) apex[k][d] = cc[d] + signs[k] * h * nrm[d];
    return true;
}

// Completes all neighbour lists first, since the surface test reads their lengths, then walks the
// triangles. Sites are passed on unfiltered: one may coincide with an existing particle or come up
// again from another triangle, so callers must check for overlap.
void forEachSurfaceSite(const Positions& positions, const std::function<void(const double* p)>& site)
{
    const std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size() / 3);
    constexpr double kClose2 = 1.35 * 1.35;
    // The close particles of each, in ascending order: from a grid of cells as wide as
    // the distance (only neighbouring cells are tested), or from all pairs when there is
    // no grid (a position that is not finite).
    std::vector<std::vector<int>> close(static_cast<std::size_t>(n));
    Positions points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) points[static_cast<std::size_t>(i)] = {x[3 * i], x[3 * i + 1], x[3 * i + 2]};
    CellGrid grid;
    if (n > 0 && grid.build(points, std::sqrt(kClose2))) {
        for (int i = 0; i < n; ++i) {
            auto& ci = close[static_cast<std::size_t>(i)];
            grid.forEachNear(i, [&](int j) {
                if (j != i && squaredDistance(&x[3 * i], &x[3 * j]) < kClose2) ci.push_back(j);
            });
            // Sorting gives the same order as the all-pairs branch, whatever order the grid visits
            // cells in. The order of the sites decides which of two equal energies bestGrowthSite
            // keeps.
            std::sort(ci.begin(), ci.end());
        }
    } else {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (squaredDistance(&x[3 * i], &x[3 * j]) < kClose2) {
                    close[static_cast<std::size_t>(i)].push_back(j);
                    close[static_cast<std::size_t>(j)].push_back(i);
                }
    }
    auto surface = [&](int i) { return close[static_cast<std::size_t>(i)].size() < 12; };
    for (int i = 0; i < n; ++i) {
        const auto& ci = close[static_cast<std::size_t>(i)];
        for (int j : ci) {
            // Requiring i < j < k visits each triangle once.
            if (j <= i) continue;
            for (int k : ci) {
                // j and k are both close to i already, so the pair left to measure is j and k.
                if (k <= j || !(surface(i) || surface(j) || surface(k)) || squaredDistance(&x[3 * j], &x[3 * k]) >= kClose2)
                    continue;
                double apex[2][3];
                if (!unitApexes(&x[3 * i], &x[3 * j], &x[3 * k], apex)) continue;
                // The pointer refers to a local array, so the callback must copy the point if it
                // keeps it.
                site(apex[0]);
                site(apex[1]);
            }
        }
    }
}

double bestGrowthSite(const Positions& positions, double site[3])
{
    const std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size() / 3);
    // With one particle at (2, 0, 0) the site is (3, 0, 0); an empty cluster gives (1, 0, 0) and
    // energy 0.
    if (n < 3) {
        site[0] = (n ? x[3 * n - 3] : 0.0) + 1.0;
        site[1] = n ? x[3 * n - 2] : 0.0;
        site[2] = n ? x[3 * n - 1] : 0.0;
        return n ? probe(positions, site) : 0.0;
    }
    double best = 1e30;
    bool found = false;
    forEachSurfaceSite(positions, [&](const double* p) {
        const double e = probe(positions, p);
        if (e < best) {
            best = e;
            found = true;
            for (int d = 0; d < 3; ++d) site[d] = p[d];
        }
    });
    // This is also reached when each site offered overlaps a particle.
    if (!found) {   // no triangle on the surface: beside the particle farthest out
        int far = 0;
        double r = -1.0;
        for (int i = 0; i < n; ++i) {
            const double ri = x[3 * i] * x[3 * i] + x[3 * i + 1] * x[3 * i + 1] + x[3 * i + 2] * x[3 * i + 2];
            if (ri > r) {
                r = ri;
                far = i;
            }
        }
        const double len = std::sqrt(r) > 1e-9 ? std::sqrt(r) : 1.0;
        // Scaling by 1 + 1/len moves the point outward from the origin by 1: (3, 0, 0) becomes (4,
        // 0, 0). No particle is farther out, so the site is at least 1 from all of them.
        for (int d = 0; d < 3; ++d) site[d] = x[3 * far + d] * (1.0 + 1.0 / len);
        // A particle at the origin has no outward direction and scaling leaves it in place, so the
        // site is shifted along x instead.
        if (r <= 1e-18) site[0] += 1.0;
        best = probe(positions, site);
    }
    return best;
}

}  // namespace search
