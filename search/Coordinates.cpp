// The search's clusters (see Coordinates.h).
#include "search/Coordinates.h"

#include <cmath>

namespace search {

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

Coordinates withoutParticle(const Coordinates& x, int i)
{
    Coordinates y;
    y.reserve(x.size() - 3);
    for (int k = 0; k < static_cast<int>(x.size() / 3); ++k)
        if (k != i) y.insert(y.end(), x.begin() + 3 * k, x.begin() + 3 * k + 3);
    return y;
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
                if (squaredDistance(p, &x[k]) < 0.64) free = false;
        if (free) x.insert(x.end(), p, p + 3);
    }
    return x;
}

}  // namespace search
