// Energy and gradient norm of a whole cluster for the readers' callers, in the viewer's
// pair orders, with no size limit and no console output.

#include "formats/Formats.h"

#include <cmath>

namespace formats {

double ljEnergy(const std::vector<Point3>& positions)
{
    const std::size_t n = positions.size();
    double e = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) e += ljPairEnergy(squaredDistance(positions[i], positions[j]));
    return e;
}

double ljMaxGradientNorm(const std::vector<Point3>& positions)
{
    const int n = static_cast<int>(positions.size());
    std::vector<Point3> g(positions.size());
    // Outer j ascending, inner k descending, 12 applied at the end: the viewer's order.
    for (int j = 0; j < n - 1; ++j) {
        for (int k = n - 1; k > j; --k) {
            const Point3& a = positions[static_cast<std::size_t>(j)];
            const Point3& b = positions[static_cast<std::size_t>(k)];
            const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            const double r2 = dx * dx + dy * dy + dz * dz;
            const double s = r2 * r2 * r2;
            const double f = (s - 1.0) / (r2 * r2 * r2 * r2 * s);
            Point3& gj = g[static_cast<std::size_t>(j)];
            Point3& gk = g[static_cast<std::size_t>(k)];
            gj.x += f * dx; gj.y += f * dy; gj.z += f * dz;
            gk.x -= f * dx; gk.y -= f * dy; gk.z -= f * dz;
        }
    }
    double largest = 0.0;
    for (Point3& v : g) {
        v.x *= 12.0; v.y *= 12.0; v.z *= 12.0;
        const double norm = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (norm > largest) largest = norm;
    }
    return largest;
}

}  // namespace formats
