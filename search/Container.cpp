// The container of a walk (see Container.h).
#include "search/Container.h"

#include <cmath>

namespace search {

// The radius grows with the cube root of n, as a cluster's volume grows with n: 8 particles get
// 0.62 * 2 + 1.2 = 2.44.
double containerRadius(int n) { return 0.62 * std::cbrt(static_cast<double>(n)) + 1.2; }

void containParticles(Positions& positions, double radius)
{
    std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size() / 3);
    double c[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d) c[d] += x[3 * i + d] / n;
    for (int i = 0; i < n; ++i) {
        double r2 = 0.0;
        for (int d = 0; d < 3; ++d) r2 += (x[3 * i + d] - c[d]) * (x[3 * i + d] - c[d]);
        if (r2 > radius * radius) {
            // The particle lands at 0.9 of the radius, along its own direction from c, which stays
            // the centroid from before any pull.
            const double f = 0.9 * radius / std::sqrt(r2);
            for (int d = 0; d < 3; ++d) x[3 * i + d] = c[d] + (x[3 * i + d] - c[d]) * f;
        }
    }
}

}  // namespace search
