// Lattice cuts (see LatticeCuts.h).
#include "search/LatticeCuts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

#include "common/PairTerm.h"
#include "search/GrowthSites.h"

using common::ljPairEnergy;

namespace search {

namespace {

// Sites of a lattice as points, deduplicated by their rounded position.
struct SiteSet {
    std::map<std::tuple<long, long, long>, int> index;
    std::vector<double> points;
    void add(double x, double y, double z)
    {
        auto key = std::make_tuple(std::lround(x * 1e4), std::lround(y * 1e4), std::lround(z * 1e4));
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
            const double p[3][3] = {{0, sa * 0.5, sb * phi / 2}, {sa * 0.5, sb * phi / 2, 0}, {sb * phi / 2, 0, sa * 0.5}};
            for (auto& q : p) {
                v[m][0] = q[0];
                v[m][1] = q[1];
                v[m][2] = q[2];
                ++m;
            }
        }
    std::vector<std::array<int, 3>> faces;
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            for (int c = b + 1; c < 12; ++c)
                if (std::fabs(squaredDistance(v[a], v[b]) - 1) < 1e-9 && std::fabs(squaredDistance(v[a], v[c]) - 1) < 1e-9 &&
                    std::fabs(squaredDistance(v[b], v[c]) - 1) < 1e-9)
                    faces.push_back({a, b, c});
    s.add(0, 0, 0);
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
    const double ring = 1.0 / (2.0 * std::sin(pi / 5.0));
    const double half = std::sqrt(1.0 - ring * ring);
    double a[5][3];
    for (int w = 0; w < 5; ++w) {
        a[w][0] = ring * std::cos(2 * pi * w / 5);
        a[w][1] = ring * std::sin(2 * pi * w / 5);
        a[w][2] = half;
    }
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

Positions latticeCut(Lattice lattice, int n, const double centre[3])
{
    SiteSet s;
    if (lattice == Lattice::Fcc) fccSites(s, n);
    else if (lattice == Lattice::Icosahedral) icosahedralSites(s, n);
    else decahedralSites(s, n);
    std::vector<int> order(static_cast<std::size_t>(s.size()));
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> d(order.size());
    for (int i = 0; i < s.size(); ++i) d[static_cast<std::size_t>(i)] = squaredDistance(&s.points[3 * i], centre);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Distances equal to rounding count as ties, kept in lattice order.
        const double da = d[static_cast<std::size_t>(a)], db = d[static_cast<std::size_t>(b)];
        return da < db - 1e-9;
    });
    Positions cut;
    std::vector<double>& x = cut.values();
    for (int k = 0; k < n && k < s.size(); ++k)
        x.insert(x.end(), s.points.begin() + 3 * order[static_cast<std::size_t>(k)],
                 s.points.begin() + 3 * order[static_cast<std::size_t>(k)] + 3);
    return cut;
}

namespace {

// The particles of a closed core and n - core more on the candidate sites that bind
// them best: each time the candidate with the lowest pair energy with the particles
// placed so far is taken, the others' energies take the new particle's share, and the
// candidates that now overlap it (closer than 0.8) are dropped. Should the candidates
// run out, the best growth site of the cluster takes the next particle.
Positions fillByEnergy(Positions cluster, const std::vector<double>& candidates, int n)
{
    std::vector<double>& x = cluster.values();
    const std::size_t m = candidates.size() / 3;
    std::vector<double> e(m, 0.0);
    std::vector<char> open(m, 1);
    for (std::size_t c = 0; c < m; ++c) {
        for (std::size_t k = 0; k < x.size(); k += 3) {
            const double r2 = squaredDistance(&candidates[3 * c], &x[k]);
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
            bestGrowthSite(cluster, p);
        } else {
            for (int d = 0; d < 3; ++d) p[d] = candidates[3 * best + d];
            open[best] = 0;
            for (std::size_t c = 0; c < m; ++c) {
                if (!open[c]) continue;
                const double r2 = squaredDistance(&candidates[3 * c], p);
                if (r2 < 0.64) open[c] = 0;
                else e[c] += ljPairEnergy(r2);
            }
        }
        x.insert(x.end(), p, p + 3);
    }
    return cluster;
}

// Sites ordered by a shape's norm (the lattice order among equals): the core is every
// site below the last level of the norm that fits in n whole (sites whose norms agree to
// 1e-6 are one level), the candidates the sites of the next levels, three times as many
// as are missing and at least one level.
Positions levelCut(const SiteSet& s, int n, const std::function<double(const double*)>& norm)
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
    Positions x;
    std::vector<double> candidates;
    for (std::size_t k = 0; k < end; ++k) {
        const double* p = &s.points[3 * order[k]];
        std::vector<double>& to = k < core ? x.values() : candidates;
        to.insert(to.end(), p, p + 3);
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

Positions motifCluster(Motif motif, int n, int variant)
{
    if (n <= 0) return {};
    if (motif == Motif::Mackay || motif == Motif::AntiMackay) {
        int k = 0;
        while (mackaySize(k + 1) <= n) ++k;
        SiteSet s;
        icosahedralSites(s, mackaySize(k + 1));
        const int core = mackaySize(k);
        Positions x = Positions::fromValues(std::vector<double>(s.points.begin(), s.points.begin() + 3 * core));
        if (core == n) return x;
        if (motif == Motif::Mackay)
            return fillByEnergy(std::move(x), std::vector<double>(s.points.begin() + 3 * core, s.points.begin() + 3 * mackaySize(k + 1)), n);
        // The anti-Mackay overlayer: the hollows of the core's faces on the other side of
        // the stacking (and its edge and vertex sites), where the next Mackay shell does
        // not go.
        std::vector<double> candidates;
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

namespace {

// The sites of the tetrahedral packing of `edge` bonds. The central tetrahedron's
// vertices V are t (+-1, +-1, +-1) with an even number of minus signs; the tetrahedron
// on the face opposite V_l has its apex V_l mirrored through that face, -5/3 V_l; the
// two on the edge V_i V_j share the apex Q_ij = (1 + sqrt 6) (V_i + V_j) / 2, at a
// triangle's height from the edge midway between the two face tetrahedra's apices, so
// the five around the edge close it up to the decahedron's small gap. A tetrahedron's
// sites are its barycentric points of step 1 / edge, each summed over its vertices in
// one fixed order of the vertices, with the zero weights left out: the sites of a shared
// face come out bit for bit the same from both tetrahedra and count once.
void tetrahedralSites(SiteSet& s, int edge)
{
    const double t = edge / (2.0 * std::sqrt(2.0));
    double v[14][3] = {{t, t, t}, {t, -t, -t}, {-t, t, -t}, {-t, -t, t}};
    for (int l = 0; l < 4; ++l)
        for (int d = 0; d < 3; ++d) v[4 + l][d] = -5.0 / 3.0 * v[l][d];
    std::vector<std::array<int, 4>> units = {{0, 1, 2, 3}};
    for (int l = 0; l < 4; ++l) {
        std::array<int, 4> u{};
        int m = 0;
        for (int i = 0; i < 4; ++i)
            if (i != l) u[static_cast<std::size_t>(m++)] = i;
        u[3] = 4 + l;
        units.push_back(u);
    }
    int q = 8;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j, ++q) {
            for (int d = 0; d < 3; ++d) v[q][d] = (1.0 + std::sqrt(6.0)) * (v[i][d] + v[j][d]) / 2.0;
            // The two stand on the faces (i, j, 4 + k) of the face tetrahedra beside the
            // edge (k the two other vertices of the central one) and share Q_ij.
            for (int k = 0; k < 4; ++k)
                if (k != i && k != j) units.push_back({i, j, 4 + k, q});
        }
    for (const auto& u : units)
        for (int a = 0; a <= edge; ++a)
            for (int b = 0; a + b <= edge; ++b)
                for (int c = 0; a + b + c <= edge; ++c) {
                    const int w[4] = {a, b, c, edge - a - b - c};
                    // The vertices in ascending number, every unit's list is sorted.
                    double p[3] = {0, 0, 0};
                    for (int k = 0; k < 4; ++k) {
                        if (w[k] == 0) continue;
                        const double share = static_cast<double>(w[k]) / edge;
                        for (int d = 0; d < 3; ++d) p[d] += share * v[u[static_cast<std::size_t>(k)]][d];
                    }
                    s.add(p[0], p[1], p[2]);
                }
}

}  // namespace

int tetrahedralPackingSize(int edge)
{
    SiteSet s;
    tetrahedralSites(s, edge);
    return s.size();
}

Positions tetrahedralCluster(int n, int variant)
{
    if (n <= 0) return {};
    // The smallest packing is of edge 2 (56 sites; edge 3 holds 144).
    int edge = 1;
    SiteSet s;
    do {
        s = SiteSet();
        tetrahedralSites(s, ++edge);
    } while (s.size() < n);
    for (int k = 0; k < variant; ++k) {
        s = SiteSet();
        tetrahedralSites(s, ++edge);
    }
    return levelCut(s, n, [](const double* p) { return p[0] * p[0] + p[1] * p[1] + p[2] * p[2]; });
}

}  // namespace search
