// Particle-by-particle comparison of two clusters that switches the matched pairs off.

#include "analysis/Comparison.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/Switches.h"
#include "cluster/Cluster.h"

using cluster::Cluster;

namespace analysis {

// Greedy in index order: each particle of `other` takes the first free particle of this
// cluster closer than `tolerance` (not the nearest one). Both members of a pair are
// switched off, so afterwards exactly the unpaired particles of both clusters are on.
void ComparaApaga(Cluster& c, Cluster& other, int& unpairedTotal, double& largestNearest,
                  double tolerance)
{
    const int n1 = c.particleCount;
    const int n2 = other.particleCount;
    std::printf("\nExecuta Compara Apaga clstr_1 = %d vs clstr_2=%d\n", n1, n2);

    setAllOn(c);
    setAllOn(other);
    std::vector<char> paired1(n1 + 1, 0), paired2(n2 + 1, 0);

    largestNearest = -DBL_MAX;
    for (int k = 0; k < n2; ++k) {
        // The nearest distance seen before the scan stopped; it stays the largest
        // double when no free particle is left to look at.
        double nearest = DBL_MAX;
        const Point3 p = other.positions[k];
        for (int l = 0; l < n1; ++l) {
            if (c.onFlag[l] != 1 || paired1[l]) continue;
            const double d = std::sqrt(squaredDistance(p, c.positions[l]));
            if (d < nearest) nearest = d;
            if (d < tolerance) {
                paired2[k] = 1;
                paired1[l] = 1;
                setOn(c, l, 0);
                setOn(other, k, 0);
                break;
            }
        }
        if (nearest > largestNearest) largestNearest = nearest;
    }

    int u1 = 0, u2 = 0;
    for (int l = 0; l < n1; ++l) u1 += paired1[l] ? 0 : 1;
    std::printf("Particulas que no coinciden cluster 1 = %d\n", u1);
    for (int k = 0; k < n2; ++k) u2 += paired2[k] ? 0 : 1;
    std::printf("Particulas que no coinciden cluster 2 = %d\n", u2);
    std::fflush(stdout);
    unpairedTotal = u1 + u2;
}

}  // namespace analysis
