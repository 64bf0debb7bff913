// Lennard-Jones energy and gradient of the switched-on particles of a cluster, and of
// plain positions, over all pairs. The pair orders are fixed (energy: i ascending, j
// ascending; gradient: j ascending, k descending) so that every caller and every faster
// variant adds the same terms in the same order and gets the same numbers.

#include "cluster/Energy.h"

#include <cmath>
#include <cstddef>
#include <iostream>
#include <sstream>

#include "cluster/Cluster.h"
#include "common/PairTerm.h"

using common::Array;
using common::ljPairEnergy;
using common::ljViewerPairSlope;

namespace cluster {

namespace {

// Pairs closer than 0.1 are reported, but still evaluated.
constexpr double kCollisionR2 = 0.01;

// The switch state of every particle, read once through the checked access.
std::vector<char> onMask(const Array<int>& onFlag, int n)
{
    std::vector<char> on(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) on[static_cast<std::size_t>(i)] = onFlag[i] == 1;
    return on;
}

// The collision line; formatted in a fresh stream so the squared distance appears in
// the default notation whatever settings std::cout carries.
void reportCollision(int i, int j, double r2)
{
    std::ostringstream line;
    line << "\n*** quit or open new file *** colision i=" << i << " j=" << j << " d=" << r2 << "\n";
    std::cout << line.str() << std::flush;
}

// The energy sum of particles 0..n-1 whose positions `at` gives; PotLj adds the same
// terms in the same order, skipping the particles that are off.
template <class PositionOf>
double energyOfAll(int n, PositionOf at)
{
    double e = 0.0;
    for (int i = 0; i < n - 1; ++i) {
        const Point3 p = at(i);
        for (int j = i + 1; j < n; ++j) e += ljPairEnergy(squaredDistance(p, at(j)));
    }
    return e;
}

// Adds the pair (j, k) to both gradient sums (before the factor 12).
inline void addGradientPair(const Point3& a, const Point3& b, Point3& gj, Point3& gk)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    const double f = ljViewerPairSlope(dx * dx + dy * dy + dz * dz);
    gj.x += f * dx;
    gj.y += f * dy;
    gj.z += f * dz;
    gk.x -= f * dx;
    gk.y -= f * dy;
    gk.z -= f * dz;
}

// Applies the factor 12 to every sum and returns the largest norm.
double scaleAndLargestNorm(Point3* g, int n)
{
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        g[i].x *= 12.0;
        g[i].y *= 12.0;
        g[i].z *= 12.0;
        const double norm = std::sqrt(g[i].x * g[i].x + g[i].y * g[i].y + g[i].z * g[i].z);
        if (norm > largest) largest = norm;
    }
    return largest;
}

}  // namespace

double Cluster::PotLj()
{
    potentialEnergy = 0.0;
    const int n = particleCount;
    if (n < 2 || n > kEnergyMaxCount) return 0.0;

    const std::vector<char> on = onMask(onFlag, n);
    const Point3* p = positions.points();
    double e = 0.0;
    for (int i = 0; i < n - 1; ++i) {
        if (!on[static_cast<std::size_t>(i)]) continue;
        for (int j = i + 1; j < n; ++j) {
            if (!on[static_cast<std::size_t>(j)]) continue;
            const double r2 = squaredDistance(p[i], p[j]);
            if (r2 < kCollisionR2) reportCollision(i, j, r2);
            e += ljPairEnergy(r2);
        }
    }
    potentialEnergy = e;
    return e;
}

double Cluster::GradLj()
{
    const int n = particleCount;
    if (n > kEnergyMaxCount) return maxGradientNorm;

    maxGradientNorm = 0.0;
    gradient.assign(static_cast<std::size_t>(n), Point3{});
    if (n == 0) return 0.0;

    const std::vector<char> on = onMask(onFlag, n);
    const Point3* p = positions.points();
    Point3* g = gradient.data();
    for (int j = 0; j < n - 1; ++j) {
        if (!on[static_cast<std::size_t>(j)]) continue;
        for (int k = n - 1; k > j; --k) {
            if (!on[static_cast<std::size_t>(k)]) continue;
            addGradientPair(p[j], p[k], g[j], g[k]);
        }
    }
    maxGradientNorm = scaleAndLargestNorm(g, n);
    return maxGradientNorm;
}

double clusterEnergy(const Positions& positions)
{
    return energyOfAll(static_cast<int>(positions.size()),
                       [&](int i) { return positions[static_cast<std::size_t>(i)]; });
}

double clusterEnergy(const std::vector<double>& coordinates)
{
    return energyOfAll(static_cast<int>(coordinates.size() / 3), [&](int i) {
        const double* c = coordinates.data() + 3 * static_cast<std::size_t>(i);
        return Point3{c[0], c[1], c[2]};
    });
}

double clusterMaxGradientNorm(const Positions& positions)
{
    const int n = static_cast<int>(positions.size());
    std::vector<Point3> g(positions.size());
    for (int j = 0; j < n - 1; ++j)
        for (int k = n - 1; k > j; --k)
            addGradientPair(positions[static_cast<std::size_t>(j)], positions[static_cast<std::size_t>(k)],
                            g[static_cast<std::size_t>(j)], g[static_cast<std::size_t>(k)]);
    return scaleAndLargestNorm(g.data(), n);
}

}  // namespace cluster
