// The search's clusters (see Coordinates.h).
#include "search/Coordinates.h"

#include <cmath>

namespace search {

void centreCoordinates(Positions& positions)
{
    std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size() / 3);
    if (n == 0) return;
    double c[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d) c[d] += x[3 * i + d];
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d) x[3 * i + d] -= c[d] / n;
}

Positions withoutParticle(const Positions& x, int i)
{
    Positions y;
    // Needs at least one particle: size() - 1 is unsigned and would wrap on an empty x.
    y.reserve(x.size() - 1);
    for (std::size_t k = 0; k < x.size(); ++k)
        if (static_cast<int>(k) != i) y.push_back(x[k]);
    return y;
}

Positions randomCluster(int n, SearchRandom& random)
{
    // Sphere that holds n particles at density 0.7, widened by 0.5: 13 particles give about 1.64 +
    // 0.5 = 2.14.
    const double radius = std::cbrt(n / (4.0 / 3.0 * 3.14159265358979 * 0.7)) + 0.5;
    Positions x;
    int tries = 0;
    while (static_cast<int>(x.size()) < n) {
        // Braces evaluate left to right, so a seed draws x, y and z in the same order everywhere.
        const Point3 p{random.symmetric() * radius, random.symmetric() * radius, random.symmetric() * radius};
        if (p.x * p.x + p.y * p.y + p.z * p.z > radius * radius) continue;
        bool free = true;
        // Counts candidates over the whole cluster; from the millionth on the 0.8 spacing goes
        // untested, so the loop ends even when no gap is left.
        if (++tries < 1000000)
            for (std::size_t k = 0; k < x.size() && free; ++k)
                if (squaredDistance(p, x[k]) < 0.64) free = false;
        if (free) x.push_back(p);
    }
    return x;
}

}  // namespace search
