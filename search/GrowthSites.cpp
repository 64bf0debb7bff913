// Geometry of the search (see Coordinates.h).
#include "search/Coordinates.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>

#include "common/PairTerm.h"

namespace search {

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
                if (std::fabs(squared(v[a], v[b]) - 1) < 1e-9 && std::fabs(squared(v[a], v[c]) - 1) < 1e-9 &&
                    std::fabs(squared(v[b], v[c]) - 1) < 1e-9)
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
    if (r2 >= 1.0) return false;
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
    std::vector<std::vector<int>> close(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (squared(&x[3 * i], &x[3 * j]) < kClose2) {
                close[static_cast<std::size_t>(i)].push_back(j);
                close[static_cast<std::size_t>(j)].push_back(i);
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
        for (int d = 0; d < 3; ++d) site[d] = x[3 * far + d] * (1.0 + 1.0 / len);
        if (r <= 1e-18) site[0] += 1.0;
        best = probe(x, site);
    }
    return best;
}

Coordinates withoutParticle(const Coordinates& x, int i)
{
    Coordinates y;
    y.reserve(x.size() - 3);
    for (int k = 0; k < static_cast<int>(x.size() / 3); ++k)
        if (k != i) y.insert(y.end(), x.begin() + 3 * k, x.begin() + 3 * k + 3);
    return y;
}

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
    const double radius = std::cbrt(n / (4.0 / 3.0 * 3.14159265358979 * 0.7)) + 0.5;
    Coordinates x;
    int tries = 0;
    while (static_cast<int>(x.size() / 3) < n) {
        double p[3] = {random.symmetric() * radius, random.symmetric() * radius, random.symmetric() * radius};
        if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > radius * radius) continue;
        bool free = true;
        if (++tries < 1000000)
            for (std::size_t k = 0; k < x.size() && free; k += 3)
                if (squared(p, &x[k]) < 0.64) free = false;
        if (free) x.insert(x.end(), p, p + 3);
    }
    return x;
}

double containerRadius(int n) { return 0.62 * std::cbrt(static_cast<double>(n)) + 1.2; }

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
            const double f = 0.9 * radius / std::sqrt(r2);
            for (int d = 0; d < 3; ++d) x[3 * i + d] = c[d] + (x[3 * i + d] - c[d]) * f;
        }
    }
}

}  // namespace search
