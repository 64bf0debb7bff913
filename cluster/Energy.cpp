// Lennard-Jones energy and gradient of the switched-on particles, over all pairs.
// The pair orders are fixed (energy: i ascending, j ascending; gradient: j ascending,
// k descending) so that every caller and every faster variant adds the same terms in
// the same order and gets the same numbers.

#include "cluster/Cluster.h"

#include <cmath>
#include <iostream>
#include <sstream>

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

}  // namespace

double Cluster::PotLj()
{
    potentialEnergy = 0.0;
    const int n = particleCount;
    if (n < 2 || n > kEnergyMaxCount) return 0.0;

    const std::vector<char> on = onMask(onFlag, n);
    const Point3* p = positions.data();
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
    const Point3* p = positions.data();
    Point3* g = gradient.data();
    for (int j = 0; j < n - 1; ++j) {
        if (!on[static_cast<std::size_t>(j)]) continue;
        for (int k = n - 1; k > j; --k) {
            if (!on[static_cast<std::size_t>(k)]) continue;
            const double dx = p[j].x - p[k].x;
            const double dy = p[j].y - p[k].y;
            const double dz = p[j].z - p[k].z;
            const double r2 = dx * dx + dy * dy + dz * dz;
            const double s = r2 * r2 * r2;
            // r^-8 - r^-14 = (r^6 - 1) / (r^8 r^6)
            const double f = (s - 1.0) / (r2 * r2 * r2 * r2 * s);
            g[j].x += f * dx;
            g[j].y += f * dy;
            g[j].z += f * dz;
            g[k].x -= f * dx;
            g[k].y -= f * dy;
            g[k].z -= f * dz;
        }
    }

    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        g[i].x *= 12.0;
        g[i].y *= 12.0;
        g[i].z *= 12.0;
        const double norm = std::sqrt(g[i].x * g[i].x + g[i].y * g[i].y + g[i].z * g[i].z);
        if (norm > largest) largest = norm;
    }
    maxGradientNorm = largest;
    return largest;
}
