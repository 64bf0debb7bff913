// Geometry of the search (see SearchGeometry.h).
#include "tool/SearchGeometry.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>

#include "analysis/CellGrid.h"
#include "cluster/Point3.h"
#include "common/PairTerm.h"

namespace {

inline double squared(const double* a, const double* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Pair energy a probe at p would have with every particle of x.
double probe(const Coordinates& x, const double* p)
{
    const int n = static_cast<int>(x.size() / 3);
    double e = 0.0;
    for (int i = 0; i < n; ++i) {
        const double r2 = squared(p, &x[3 * i]);
        // Closer than 0.8 counts as an overlap. The value returned equals the starting best in
        // bestGrowthSite, whose strict comparison therefore never picks an overlapping site.
        if (r2 < 0.64) return 1e30;   // would overlap a particle
        e += ljPairEnergy(r2);
    }
    return e;
}

// Sites of a lattice as points, deduplicated by their rounded position.
struct SiteSet {
    std::map<std::tuple<long, long, long>, int> index;
    std::vector<double> points;
    void add(double x, double y, double z)
    {
        // Keys are coordinates in steps of 1e-4, coarse enough to absorb the rounding differences
        // between two ways of computing one site, and far finer than the unit spacing of
        // neighbours.
        auto key = std::make_tuple(std::lround(x * 1e4), std::lround(y * 1e4), std::lround(z * 1e4));
        // The first copy of a site wins, so points stay in the order of generation, which
        // latticeCut later uses to break ties.
        if (index.emplace(key, static_cast<int>(points.size() / 3)).second) {
            points.push_back(x);
            points.push_back(y);
            points.push_back(z);
        }
    }
    int size() const { return static_cast<int>(points.size() / 3); }
};

// fcc sites (i, j, k) / sqrt 2 with i + j + k even: nearest neighbours at 1.
void fccSites(SiteSet& s, int n)
{
    // Half the edge of the cube of indices, generous enough that a cut of n sites near the origin
    // stays clear of its faces. For n = 38 it is 3 + 4 = 7, which gives 1687 sites.
    const int reach = static_cast<int>(std::cbrt(static_cast<double>(n))) + 4;
    const double a = 1.0 / std::sqrt(2.0);
    for (int i = -reach; i <= reach; ++i)
        for (int j = -reach; j <= reach; ++j)
            for (int k = -reach; k <= reach; ++k)
                if (((i + j + k) & 1) == 0) s.add(i * a, j * a, k * a);
}

// Mackay icosahedral shells: shell k holds the points a v1 + b v2 + c v3 (a + b + c = k)
// of each face of an icosahedron with unit edges.
void icosahedralSites(SiteSet& s, int n)
{
    const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
    double v[12][3];
    int m = 0;
    for (int sa : {-1, 1})
        for (int sb : {-1, 1}) {
            // The twelve vertices are the cyclic permutations of (0, ±1/2, ±phi/2), which puts
            // neighbouring vertices at distance 1.
            const double p[3][3] = {{0, sa * 0.5, sb * phi / 2}, {sa * 0.5, sb * phi / 2, 0}, {sb * phi / 2, 0, sa * 0.5}};
            for (auto& q : p) {
                v[m][0] = q[0];
                v[m][1] = q[1];
                v[m][2] = q[2];
                ++m;
            }
        }
    std::vector<std::array<int, 3>> faces;
    // A face is a triple of vertices that are pairwise one edge apart; a < b < c lists each of the
    // 20 once.
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            for (int c = b + 1; c < 12; ++c)
                if (std::fabs(squared(v[a], v[b]) - 1) < 1e-9 && std::fabs(squared(v[a], v[c]) - 1) < 1e-9 &&
                    std::fabs(squared(v[b], v[c]) - 1) < 1e-9)
                    faces.push_back({a, b, c});
    s.add(0, 0, 0);
    // Whole shells are added until there are more than n sites, the totals running 1, 13, 55, 147.
    // So n = 12 stops after shell 1, while n = 13 also builds shell 2. Points on edges and
    // vertices come from several faces and are merged by add().
    for (int k = 1; s.size() < n + 1; ++k)
        for (const auto& f : faces)
            for (int a = 0; a <= k; ++a)
                for (int b = 0; a + b <= k; ++b) {
                    const int c = k - a - b;
                    double p[3];
                    for (int d = 0; d < 3; ++d) p[d] = a * v[f[0]][d] + b * v[f[1]][d] + c * v[f[2]][d];
                    s.add(p[0], p[1], p[2]);
                }
}

// Five fcc wedges around the z axis: i u + j a_w + k a_(w+1) with u along the axis and
// a_w the unit vectors from an axis site to the ring of five around it.
void decahedralSites(SiteSet& s, int n)
{
    const int reach = static_cast<int>(std::cbrt(static_cast<double>(n))) + 3;
    const double pi = 3.14159265358979323846;
    // Radius of a regular pentagon with unit sides, about 0.851, so neighbouring ring sites are 1
    // apart. The height half, about 0.526, then makes each a_w a unit vector; sites along the axis
    // are 2 * half, about 1.051, apart.
    const double ring = 1.0 / (2.0 * std::sin(pi / 5.0));
    const double half = std::sqrt(1.0 - ring * ring);
    double a[5][3];
    for (int w = 0; w < 5; ++w) {
        a[w][0] = ring * std::cos(2 * pi * w / 5);
        a[w][1] = ring * std::sin(2 * pi * w / 5);
        a[w][2] = half;
    }
    // The axis index runs twice as far as j and k because each step of j or k also climbs by half.
    // At j = k = reach the climb is 2 * reach * half, and the lower indices bring the outer
    // columns back below the origin. The planes where wedges meet are generated twice and merged
    // by add().
    for (int i = -2 * reach; i <= 2 * reach; ++i)
        for (int w = 0; w < 5; ++w)
            for (int j = 0; j <= reach; ++j)
                for (int k = 0; k <= reach; ++k) {
                    const double* p = a[w];
                    const double* q = a[(w + 1) % 5];
                    s.add(j * p[0] + k * q[0], j * p[1] + k * q[1], i * 2 * half + (j + k) * half);
                }
}

}  // namespace

// Each pair's full energy goes to both partners, so the entries sum to twice the cluster's energy.
std::vector<double> particleEnergies(const Coordinates& x)
{
    const int n = static_cast<int>(x.size() / 3);
    std::vector<double> e(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double v = ljPairEnergy(squared(&x[3 * i], &x[3 * j]));
            e[static_cast<std::size_t>(i)] += v;
            e[static_cast<std::size_t>(j)] += v;
        }
    return e;
}

// Moves the mean position to the origin, all particles weighing the same; an empty cluster is left
// as it is.
void centreCoordinates(Coordinates& x)
{
    const int n = static_cast<int>(x.size() / 3);
    if (n == 0) return;
    double c[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d) c[d] += x[3 * i + d];
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d) x[3 * i + d] -= c[d] / n;
}

// Finds the two points at distance 1 from a, b and c, mirror images in the plane of the triangle.
// When it returns false, apex has not been written.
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
    // The squared normal is four times the squared area; near zero the points are collinear or
    // coincide, and the division by nn below would blow up.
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
        r2 += o * o;
    }
    // r2 is the squared circumradius. At 1 or more, no point off the plane is at unit distance
    // from all three corners.
    if (r2 >= 1.0) return false;
    // The normal has length sqrt(nn), so dividing by it here makes h * nrm as long as the apex
    // height sqrt(1 - r2). A unit equilateral triangle has r2 = 1/3 and a height of about 0.816.
    const double h = std::sqrt((1.0 - r2) / nn);
    const int signs[2] = {1, -1};
    for (int k = 0; k < 2; ++k)
        for (int d = 0; d < 3; ++d) apex[k][d] = cc[d] + signs[k] * h * nrm[d];
    return true;
}

void forEachSurfaceSite(const Coordinates& x, const std::function<void(const double* p)>& site)
{
    const int n = static_cast<int>(x.size() / 3);
    constexpr double kClose2 = 1.35 * 1.35;
    // The close particles of each, in ascending order: from a grid of cells as wide as
    // the distance (only neighbouring cells are tested), or from all pairs when there is
    // no grid (a position that is not finite).
    std::vector<std::vector<int>> close(static_cast<std::size_t>(n));
    std::vector<Point3> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) points[static_cast<std::size_t>(i)] = {x[3 * i], x[3 * i + 1], x[3 * i + 2]};
    CellGrid grid;
    if (n > 0 && grid.build(points, std::sqrt(kClose2))) {
        for (int i = 0; i < n; ++i) {
            auto& ci = close[static_cast<std::size_t>(i)];
            grid.forEachNear(i, [&](int j) {
                if (j != i && squared(&x[3 * i], &x[3 * j]) < kClose2) ci.push_back(j);
            });
            std::sort(ci.begin(), ci.end());
        }
    } else {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (squared(&x[3 * i], &x[3 * j]) < kClose2) {
                    close[static_cast<std::size_t>(i)].push_back(j);
                    close[static_cast<std::size_t>(j)].push_back(i);
                }
    }
    auto surface = [&](int i) { return close[static_cast<std::size_t>(i)].size() < 12; };
    for (int i = 0; i < n; ++i) {
        const auto& ci = close[static_cast<std::size_t>(i)];
        for (int j : ci) {
            if (j <= i) continue;
            for (int k : ci) {
                if (k <= j || !(surface(i) || surface(j) || surface(k)) || squared(&x[3 * j], &x[3 * k]) >= kClose2)
                    continue;
                double apex[2][3];
                if (!unitApexes(&x[3 * i], &x[3 * j], &x[3 * k], apex)) continue;
                site(apex[0]);
                site(apex[1]);
            }
        }
    }
}

double bestGrowthSite(const Coordinates& x, double site[3])
{
    const int n = static_cast<int>(x.size() / 3);
    // Too few particles for a triangle: the site is one unit along x from the last particle, or
    // (1, 0, 0) with energy 0 for an empty cluster.
    if (n < 3) {
        site[0] = (n ? x[3 * n - 3] : 0.0) + 1.0;
        site[1] = n ? x[3 * n - 2] : 0.0;
        site[2] = n ? x[3 * n - 1] : 0.0;
        return n ? probe(x, site) : 0.0;
    }
    double best = 1e30;
    bool found = false;
    forEachSurfaceSite(x, [&](const double* p) {
        const double e = probe(x, p);
        if (e < best) {
            best = e;
            found = true;
            for (int d = 0; d < 3; ++d) site[d] = p[d];
        }
    });
    // This also happens when each site offered overlaps a particle.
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
        // Scaling by 1 + 1/len pushes the site one unit farther from the origin: at len = 2 the
        // factor 1.5 puts it at 3. A particle at the origin has no direction, so the site is
        // shifted along x instead.
        const double len = std::sqrt(r) > 1e-9 ? std::sqrt(r) : 1.0;
        for (int d = 0; d < 3; ++d) site[d] = x[3 * far + d] * (1.0 + 1.0 / len);
        if (r <= 1e-18) site[0] += 1.0;
        best = probe(x, site);
    }
    return best;
}

// x must hold at least one particle. The order is kept, so particles after i move down by one
// index.
Coordinates withoutParticle(const Coordinates& x, int i)
{
    Coordinates y;
    y.reserve(x.size() - 3);
    for (int k = 0; k < static_cast<int>(x.size() / 3); ++k)
        if (k != i) y.insert(y.end(), x.begin() + 3 * k, x.begin() + 3 * k + 3);
    return y;
}

// Returns the n sites nearest to centre, nearest first. The sites are generated around the origin,
// so centre should lie close to it. An fcc cut of 13 centred on the origin is one particle and its
// twelve neighbours.
Coordinates latticeCut(Lattice lattice, int n, const double centre[3])
{
    SiteSet s;
    if (lattice == Lattice::Fcc) fccSites(s, n);
    else if (lattice == Lattice::Icosahedral) icosahedralSites(s, n);
    else decahedralSites(s, n);
    std::vector<int> order(static_cast<std::size_t>(s.size()));
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> d(order.size());
    for (int i = 0; i < s.size(); ++i) d[static_cast<std::size_t>(i)] = squared(&s.points[3 * i], centre);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Distances equal to rounding count as ties, kept in lattice order.
        const double da = d[static_cast<std::size_t>(a)], db = d[static_cast<std::size_t>(b)];
        return da < db - 1e-9;
    });
    Coordinates x;
    for (int k = 0; k < n && k < s.size(); ++k)
        x.insert(x.end(), s.points.begin() + 3 * order[static_cast<std::size_t>(k)],
                 s.points.begin() + 3 * order[static_cast<std::size_t>(k)] + 3);
    return x;
}

Coordinates randomCluster(int n, SearchRandom& random)
{
    // Radius of a ball holding n particles at a density of 0.7, plus a margin of 0.5; about 2.85
    // for n = 38.
    const double radius = std::cbrt(n / (4.0 / 3.0 * 3.14159265358979 * 0.7)) + 0.5;
    Coordinates x;
    int tries = 0;
    while (static_cast<int>(x.size() / 3) < n) {
        double p[3] = {random.symmetric() * radius, random.symmetric() * radius, random.symmetric() * radius};
        if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > radius * radius) continue;
        bool free = true;
        // After a million candidates inside the ball the overlap test is dropped, so the loop ends
        // even when the ball is too crowded; the later particles may then overlap.
        if (++tries < 1000000)
            for (std::size_t k = 0; k < x.size() && free; k += 3)
                if (squared(p, &x[k]) < 0.64) free = false;
        if (free) x.insert(x.end(), p, p + 3);
    }
    return x;
}

// Grows with the cube root of n, as the radius of a compact cluster does, plus room for moves:
// about 3.28 for n = 38.
double containerRadius(int n) { return 0.62 * std::cbrt(static_cast<double>(n)) + 1.2; }

// SizeSearch::walk calls this before each relaxation. The centre is the mean position before any
// particle is pulled in and isn't updated afterwards.
void containParticles(Coordinates& x, double radius)
{
    const int n = static_cast<int>(x.size() / 3);
    double c[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d) c[d] += x[3 * i + d] / n;
    for (int i = 0; i < n; ++i) {
        double r2 = 0.0;
        for (int d = 0; d < 3; ++d) r2 += (x[3 * i + d] - c[d]) * (x[3 * i + d] - c[d]);
        if (r2 > radius * radius) {
            // The particle keeps its direction from the centre but lands at 0.9 of the radius,
            // inside the wall and not on it. With radius 3.28, one at distance 5 comes back to
            // about 2.95.
            const double f = 0.9 * radius / std::sqrt(r2);
            for (int d = 0; d < 3; ++d) x[3 * i + d] = c[d] + (x[3 * i + d] - c[d]) * f;
        }
    }
}

namespace {

// The particles of a closed core and n - core more on the candidate sites that bind
// them best: each time the candidate with the lowest pair energy with the particles
// placed so far is taken, the others' energies take the new particle's share, and the
// candidates that now overlap it (closer than 0.8) are dropped. Should the candidates
// run out, the best growth site of the cluster takes the next particle.
Coordinates fillByEnergy(Coordinates x, const std::vector<double>& candidates, int n)
{
    const std::size_t m = candidates.size() / 3;
    std::vector<double> e(m, 0.0);
    std::vector<char> open(m, 1);
    for (std::size_t c = 0; c < m; ++c) {
        for (std::size_t k = 0; k < x.size(); k += 3) {
            const double r2 = squared(&candidates[3 * c], &x[k]);
            if (r2 < 0.64) open[c] = 0;
            e[c] += ljPairEnergy(r2);
        }
    }
    while (static_cast<int>(x.size() / 3) < n) {
        std::size_t best = m;
        for (std::size_t c = 0; c < m; ++c)
            if (open[c] && (best == m || e[c] < e[best])) best = c;
        double p[3];
        if (best == m) {
            bestGrowthSite(x, p);
        } else {
            for (int d = 0; d < 3; ++d) p[d] = candidates[3 * best + d];
            open[best] = 0;
            for (std::size_t c = 0; c < m; ++c) {
                if (!open[c]) continue;
                const double r2 = squared(&candidates[3 * c], p);
                if (r2 < 0.64) open[c] = 0;
                else e[c] += ljPairEnergy(r2);
            }
        }
        x.insert(x.end(), p, p + 3);
    }
    return x;
}

// Sites ordered by a shape's norm (the lattice order among equals): the core is every
// site below the last level of the norm that fits in n whole (sites whose norms agree to
// 1e-6 are one level), the candidates the sites of the next levels, three times as many
// as are missing and at least one level.
Coordinates levelCut(const SiteSet& s, int n, const std::function<double(const double*)>& norm)
{
    std::vector<int> order(static_cast<std::size_t>(s.size()));
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> v(order.size());
    for (int i = 0; i < s.size(); ++i) v[static_cast<std::size_t>(i)] = norm(&s.points[3 * i]);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return v[static_cast<std::size_t>(a)] < v[static_cast<std::size_t>(b)] - 1e-6 * (1.0 + std::fabs(v[static_cast<std::size_t>(b)]));
    });
    const auto sameLevel = [&](std::size_t a, std::size_t b) {
        const double va = v[static_cast<std::size_t>(order[a])], vb = v[static_cast<std::size_t>(order[b])];
        return std::fabs(va - vb) <= 1e-6 * (1.0 + std::fabs(va));
    };
    const std::size_t total = order.size();
    std::size_t core = std::min<std::size_t>(static_cast<std::size_t>(n), total);
    while (core > 0 && core < total && sameLevel(core - 1, core)) --core;
    std::size_t end = core;
    while (end < total && (end == core || sameLevel(end - 1, end) || end < core + 3 * (static_cast<std::size_t>(n) - core)))
        ++end;
    Coordinates x, candidates;
    for (std::size_t k = 0; k < end; ++k) {
        const double* p = &s.points[3 * order[k]];
        (k < core ? x : candidates).insert((k < core ? x : candidates).end(), p, p + 3);
    }
    return fillByEnergy(std::move(x), candidates, n);
}

// Particles in the Mackay icosahedra of k whole shells: 1, 13, 55, 147, 309, 561, ...
int mackaySize(int k) { return (10 * k * k * k + 15 * k * k + 11 * k + 3) / 3; }

// The pentagonal radius of p about the decahedral axis: its largest extent towards the
// five outer (100) faces of the wedges, whose normals lie midway between the ridges of
// the lattice (decahedralSites' a_w at angles 2 pi w / 5); and its extent towards the
// nearest ridge.
void pentagonal(const double* p, double& faces, double& ridges)
{
    const double pi = 3.14159265358979323846;
    faces = ridges = -1e300;
    for (int w = 0; w < 5; ++w) {
        const double ridge = 2 * pi * w / 5, face = ridge + pi / 5;
        faces = std::max(faces, p[0] * std::cos(face) + p[1] * std::sin(face));
        ridges = std::max(ridges, p[0] * std::cos(ridge) + p[1] * std::sin(ridge));
    }
}

}  // namespace

Coordinates motifCluster(Motif motif, int n, int variant)
{
    if (n <= 0) return {};
    if (motif == Motif::Mackay || motif == Motif::AntiMackay) {
        int k = 0;
        while (mackaySize(k + 1) <= n) ++k;
        SiteSet s;
        icosahedralSites(s, mackaySize(k + 1));
        const int core = mackaySize(k);
        Coordinates x(s.points.begin(), s.points.begin() + 3 * core);
        if (core == n) return x;
        if (motif == Motif::Mackay)
            return fillByEnergy(std::move(x), Coordinates(s.points.begin() + 3 * core, s.points.begin() + 3 * mackaySize(k + 1)), n);
        // The anti-Mackay overlayer: the hollows of the core's faces on the other side of
        // the stacking (and its edge and vertex sites), where the next Mackay shell does
        // not go.
        Coordinates candidates;
        if (core >= 3) {
            forEachSurfaceSite(x, [&](const double* p) {
                if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 0.0) candidates.insert(candidates.end(), p, p + 3);
            });
        }
        return fillByEnergy(std::move(x), candidates, n);
    }
    SiteSet s;
    const double a = 1.0 / std::sqrt(2.0);
    if (motif == Motif::TruncatedOctahedron) {
        fccSites(s, 2 * n + 64);
        // (111) faces |x| + |y| + |z| and (100) faces max(|x|, |y|, |z|), about an
        // octahedral hole; the variants truncate the corners less or more.
        const double t = variant == 0 ? 1.6 : 2.0;
        const double c[3] = {a, 0, 0};
        return levelCut(s, n, [&](const double* p) {
            const double u = std::fabs(p[0] - c[0]), v = std::fabs(p[1] - c[1]), w = std::fabs(p[2] - c[2]);
            return std::max(u + v + w, t * std::max(u, std::max(v, w)));
        });
    }
    decahedralSites(s, 2 * n + 64);
    // The decahedron: ten (111) faces |z| + faces / sqrt 2, truncated by the five (100)
    // faces (Ino: t faces; the variants truncate less or more); Marks's decahedron also
    // has re-entrant notches where the twin planes meet the (100) faces.
    const double t = variant == 0 ? 1.1 : 1.4;
    const bool notched = motif == Motif::Marks;
    return levelCut(s, n, [&](const double* p) {
        double faces, ridges;
        pentagonal(p, faces, ridges);
        double norm = std::max(std::fabs(p[2]) + faces / std::sqrt(2.0), t * faces);
        if (notched) norm += 0.8 * std::max(0.0, ridges - faces);
        return norm;
    });
}
