// Geometric matching of a cluster's points against the sites of a lattice cluster.

#include "analysis/Matching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/CellGrid.h"
#include "cluster/Cluster.h"

using cluster::Cluster;

namespace analysis {

namespace {

// A site closer than this is taken at once: the scan for a point stops there, so nearer
// sites later in index order are not tried.
constexpr double kTakeAtOnce = 0.075;

// Above this many distances per pass the grid search pays for building the grid.
constexpr long long kGridFromWork = 20000;

struct Pairing {
    int site = -1;               // lattice index, -1 when no free site could be found
    double distance = HUGE_VAL;  // pairing distance
};

inline double siteDistance(const Point3& p, const Point3& site)
{
    return std::sqrt(squaredDistance(p, site));
}

// The pairing rule as a scan over the lattice in index order, with onFlag as the mark
// (-1 free, 1 paired).
class DirectSearch {
public:
    explicit DirectSearch(Cluster& lattice) : lattice_(lattice) {}

    void freeAll()
    {
        for (int g = 0; g < lattice_.particleCount; ++g) lattice_.onFlag[g] = -1;
    }

    Pairing take(const Point3& p)
    {
        Pairing best;
        for (int g = 0; g < lattice_.particleCount; ++g) {
            if (lattice_.onFlag[g] != -1) continue;
            const double d = siteDistance(p, lattice_.positions[g]);
            if (d < best.distance) {
                best.site = g;
                best.distance = d;
            }
            if (best.distance < kTakeAtOnce) break;
        }
        if (best.site >= 0) lattice_.onFlag[best.site] = 1;
        return best;
    }

private:
    Cluster& lattice_;
};

// The same rule over a grid of cubic cells. Within a cell the sites keep ascending index
// order. A site closer than 0.075 can only lie in the cells that the box of half width
// 0.075 around the point touches; the lowest free index among those is the answer.
// Otherwise rings of cells around the point's cell are searched outward until no farther
// ring can hold a site as near as the best one found.
class GridSearch {
public:
    explicit GridSearch(Cluster& lattice) : lattice_(lattice) { build(); }

    bool usable() const { return usable_; }

    void freeAll()
    {
        for (int g = 0; g < lattice_.particleCount; ++g) lattice_.onFlag[g] = -1;
        std::fill(free_.begin(), free_.end(), 1);
        const long cells = grid_.cellCount();
        for (long c = 0; c < cells; ++c) freeCount_[c] = grid_.cellEnd(c) - grid_.cellBegin(c);
        freeTotal_ = lattice_.particleCount;
    }

    Pairing take(const Point3& p)
    {
        Pairing best;
        if (freeTotal_ == 0) return best;
        if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) {
            // No finite distance to any site: the scan would find no candidate either.
            return best;
        }
        // Rounding of cell coordinates and distances stays far below this margin.
        const double m =
            margin_ + 1e-9 * std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        int slot = closeSlot(p, m, best);
        if (slot < 0) slot = nearestSlot(p, m, best);
        if (slot >= 0) {
            free_[slot] = 0;
            --freeCount_[cellOfSlot_[slot]];
            --freeTotal_;
            lattice_.onFlag[best.site] = 1;
        }
        return best;
    }

private:
    void build()
    {
        const int n = lattice_.particleCount;
        usable_ = n > 0;
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        double largest = 0.0;
        for (int g = 0; g < n && usable_; ++g) {
            const double c[3] = {lattice_.positions[g].x, lattice_.positions[g].y,
                                 lattice_.positions[g].z};
            for (int a = 0; a < 3; ++a) {
                if (!std::isfinite(c[a]) || std::fabs(c[a]) > 1e12) usable_ = false;
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
                largest = std::max(largest, std::fabs(c[a]));
            }
        }
        if (!usable_) return;

        // Cells about one site each, never smaller than 0.15 (so the 0.075 box touches at
        // most two cells per axis) and never more than about two cells per site.
        const double ex = hi[0] - lo[0], ey = hi[1] - lo[1], ez = hi[2] - lo[2];
        const double side = std::max(0.15, std::cbrt(std::max(ex, 0.15) * std::max(ey, 0.15) *
                                                      std::max(ez, 0.15) / n));
        // Every coordinate is finite here, so the grid takes the box found above.
        usable_ = grid_.buildInBox(lattice_.positions, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, side);
        if (!usable_) return;
        cell_ = grid_.side();
        for (int a = 0; a < 3; ++a) dim_[a] = grid_.cells(a);
        margin_ = 1e-9 * (1.0 + largest);

        slotSite_.resize(n);
        slotPos_.resize(n);
        cellOfSlot_.resize(n);
        for (int slot = 0; slot < n; ++slot) {   // each cell lists its sites in index order
            const int g = grid_.member(slot);
            slotSite_[slot] = g;
            slotPos_[slot] = lattice_.positions[g];
        }
        const long cells = grid_.cellCount();
        for (long c = 0; c < cells; ++c)
            for (int slot = grid_.cellBegin(c); slot < grid_.cellEnd(c); ++slot) cellOfSlot_[slot] = c;
        free_.assign(n, 1);
        freeCount_.assign(grid_.cellCount(), 0);
    }

    double axisCoordinate(double v, int a) const { return grid_.axisCoordinate(v, a); }

    long cellIndex(int cx, int cy, int cz) const { return grid_.cellIndex(cx, cy, cz); }

    // The first free site in index order closer than 0.075, or -1.
    int closeSlot(const Point3& p, double margin, Pairing& best) const
    {
        const double c[3] = {p.x, p.y, p.z};
        int from[3], to[3];
        for (int a = 0; a < 3; ++a) {
            const double f = axisCoordinate(c[a] - kTakeAtOnce - margin, a);
            const double t = axisCoordinate(c[a] + kTakeAtOnce + margin, a);
            if (t < 0.0 || f > dim_[a] - 1) return -1;
            from[a] = static_cast<int>(std::max(f, 0.0));
            to[a] = static_cast<int>(std::min(t, static_cast<double>(dim_[a] - 1)));
        }
        int found = -1;
        for (int z = from[2]; z <= to[2]; ++z)
            for (int y = from[1]; y <= to[1]; ++y)
                for (int x = from[0]; x <= to[0]; ++x) {
                    const long cell = cellIndex(x, y, z);
                    if (freeCount_[cell] == 0) continue;
                    for (int s = grid_.cellBegin(cell); s < grid_.cellEnd(cell); ++s) {
                        if (!free_[s]) continue;
                        if (found >= 0 && slotSite_[s] > slotSite_[found]) break;
                        const double d = siteDistance(p, slotPos_[s]);
                        if (d < kTakeAtOnce) {
                            found = s;
                            break;   // later sites of this cell have higher indices
                        }
                    }
                }
        if (found >= 0) {
            best.site = slotSite_[found];
            best.distance = siteDistance(p, slotPos_[found]);
        }
        return found;
    }

    // Nearest free site, lowest index on equal distances, or -1.
    int nearestSlot(const Point3& p, double margin, Pairing& best) const
    {
        const double c[3] = {p.x, p.y, p.z};
        long long centre[3];
        long long firstRing = 0, lastRing = 0;
        for (int a = 0; a < 3; ++a) {
            const double f = std::min(std::max(axisCoordinate(c[a], a), -1e15), 1e15);
            centre[a] = static_cast<long long>(f);
            const long long below = centre[a] < 0 ? -centre[a] : 0;
            const long long above = centre[a] > dim_[a] - 1 ? centre[a] - (dim_[a] - 1) : 0;
            firstRing = std::max(firstRing, std::max(below, above));
            lastRing = std::max(lastRing, std::max(centre[a], dim_[a] - 1 - centre[a]));
        }
        int found = -1;
        for (long long k = firstRing; k <= lastRing; ++k) {
            visitRing(centre, k, [&](long cell) {
                if (freeCount_[cell] == 0) return;
                for (int s = grid_.cellBegin(cell); s < grid_.cellEnd(cell); ++s) {
                    if (!free_[s]) continue;
                    const double d = siteDistance(p, slotPos_[s]);
                    if (d < best.distance ||
                        (d == best.distance && found >= 0 && slotSite_[s] < best.site)) {
                        found = s;
                        best.site = slotSite_[s];
                        best.distance = d;
                    }
                }
            });
            // Every site of ring k + 1 or beyond lies at least k cells away.
            if (found >= 0 && best.distance < static_cast<double>(k) * cell_ - margin) break;
        }
        return found;
    }

    // Calls visit(cell) for every grid cell at Chebyshev distance exactly k from centre.
    template <class Visit>
    void visitRing(const long long centre[3], long long k, Visit&& visit) const
    {
        auto clampRange = [&](int a, long long from, long long to, long long& f, long long& t) {
            f = std::max(from, 0LL);
            t = std::min(to, static_cast<long long>(dim_[a] - 1));
            return f <= t;
        };
        auto inGrid = [&](int a, long long v) { return v >= 0 && v <= dim_[a] - 1; };
        const long long cx = centre[0], cy = centre[1], cz = centre[2];
        long long x0, x1, y0, y1, z0, z1;
        if (k == 0) {
            if (inGrid(0, cx) && inGrid(1, cy) && inGrid(2, cz))
                visit(cellIndex(int(cx), int(cy), int(cz)));
            return;
        }
        // The two faces z = cz -+ k.
        for (long long z : {cz - k, cz + k}) {
            if (!inGrid(2, z)) continue;
            if (!clampRange(1, cy - k, cy + k, y0, y1) || !clampRange(0, cx - k, cx + k, x0, x1))
                continue;
            for (long long y = y0; y <= y1; ++y)
                for (long long x = x0; x <= x1; ++x) visit(cellIndex(int(x), int(y), int(z)));
        }
        if (!clampRange(2, cz - k + 1, cz + k - 1, z0, z1)) return;
        for (long long z = z0; z <= z1; ++z) {
            // The faces y = cy -+ k between them.
            for (long long y : {cy - k, cy + k}) {
                if (!inGrid(1, y) || !clampRange(0, cx - k, cx + k, x0, x1)) continue;
                for (long long x = x0; x <= x1; ++x) visit(cellIndex(int(x), int(y), int(z)));
            }
            // The faces x = cx -+ k that remain.
            if (!clampRange(1, cy - k + 1, cy + k - 1, y0, y1)) continue;
            for (long long y = y0; y <= y1; ++y)
                for (long long x : {cx - k, cx + k})
                    if (inGrid(0, x)) visit(cellIndex(int(x), int(y), int(z)));
        }
    }

    Cluster& lattice_;
    bool usable_ = false;
    CellGrid grid_;                 // slot k of the grid holds lattice site grid_.member(k)
    double cell_ = 1.0;
    int dim_[3] = {1, 1, 1};
    double margin_ = 0.0;
    std::vector<int> slotSite_;     // lattice index of each slot
    Positions slotPos_;             // its position
    std::vector<long> cellOfSlot_;
    std::vector<char> free_;        // by slot
    std::vector<int> freeCount_;    // free sites per cell
    int freeTotal_ = 0;
};

// The two pairing passes, the shift between them and the report.
template <class Search>
void matchPoints(Cluster& lattice, Point3* points, int M, int* matchedIndex, int& success,
                 Search& search)
{
    const int N = lattice.particleCount;

    search.freeAll();
    double d1 = 0.0;
    for (int j = 0; j < M; ++j) d1 = std::max(d1, search.take(points[j]).distance);
    std::printf("Primera rev. Dist=%f Lat0=%d vs Clstr=%d\n", d1, N, M);

    // Shift the points so that their centroid falls on the centroid of their sites.
    Point3 cP, cL;
    if (M > 0) {
        for (int j = 0; j < M; ++j) cP += points[j];
        cP = cP / M;
        for (int g = 0; g < N; ++g) {
            if (lattice.onFlag[g] != 1) continue;
            cL += lattice.positions[g];
        }
        cL = cL / M;
    }
    for (int j = 0; j < M; ++j) points[j] = points[j] - cP + cL;

    search.freeAll();
    const double Dbsal = M == 98 ? 0.65 : 0.5;
    double dmClx = 0.0, dx = 0.0, dy = 0.0, dz = 0.0;
    int paired = 0;
    for (int j = 0; j < M; ++j) {
        const Pairing r = search.take(points[j]);
        matchedIndex[j] = r.site;
        dmClx = std::max(dmClx, r.distance);
        if (r.site < 0) continue;
        ++paired;
        const Point3& s = lattice.positions[r.site];
        dx = std::max(dx, std::fabs(points[j].x - s.x));
        dy = std::max(dy, std::fabs(points[j].y - s.y));
        dz = std::max(dz, std::fabs(points[j].z - s.z));
    }
    // Exactly the paired sites are on (M of them whenever every point found a site).
    lattice.onCount = paired;

    std::printf("ClxVer %d\n", M);
    std::printf("Dist %f\n", dmClx);
    std::printf("Dijx %f\n", dx);
    std::printf("Dijy %f\n", dy);
    std::printf("Dijz %f\n", dz);

    success = 0;
    if (dmClx > Dbsal) {
        std::printf(" No Matching dmClx=%f >= Dbsal %f\n", dmClx, Dbsal);
        std::printf("*** Fracaso *** %f\n", Dbsal);
    } else {
        std::printf(" Matching dmClx=%f <= Dbsal %f\n", dmClx, Dbsal);
        success = 1;
    }
}

}  // namespace

namespace matching {

void matchGeoPoliedro(Cluster& lattice, Point3* points, int M, int* matchedIndex,
                      int& success, SiteSearch search)
{
    const int N = lattice.particleCount;
    std::printf("Executando MatchGeoPoliedro Lat=%d vs Clstr=%d\n", N, M);

    // More points than sites cannot all be paired: report the failure and leave the
    // lattice as it is instead of pairing the later points with nothing.
    if (M > N || M < 0) {
        std::printf(" No Matching: cluster of %d particles does not fit a lattice of %d\n", M, N);
        for (int j = 0; j < M; ++j) matchedIndex[j] = -1;
        success = 0;
        std::fflush(stdout);
        return;
    }

    if (search == SiteSearch::Grid) {
        GridSearch grid(lattice);
        if (grid.usable()) {
            matchPoints(lattice, points, M, matchedIndex, success, grid);
            std::fflush(stdout);
            return;
        }
    }
    DirectSearch direct(lattice);
    matchPoints(lattice, points, M, matchedIndex, success, direct);
    std::fflush(stdout);
}

}  // namespace matching

void MatchGeoPoliedro(Cluster& c, Point3* points, int M, int* matchedIndex, int& success)
{
    const bool large = static_cast<long long>(c.particleCount) * M > kGridFromWork;
    matching::matchGeoPoliedro(c, points, M, matchedIndex, success,
                               large ? matching::SiteSearch::Grid : matching::SiteSearch::Direct);
}

}  // namespace analysis
