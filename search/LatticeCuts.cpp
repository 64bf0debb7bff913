// Lattice cuts (see LatticeCuts.h).
#include "search/LatticeCuts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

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

Coordinates latticeCut(Lattice lattice, int n, const double centre[3])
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
    Coordinates x;
    for (int k = 0; k < n && k < s.size(); ++k)
        x.insert(x.end(), s.points.begin() + 3 * order[static_cast<std::size_t>(k)],
                 s.points.begin() + 3 * order[static_cast<std::size_t>(k)] + 3);
    return x;
}

}  // namespace search
