#pragma once
// The search's clusters: Positions (common/Positions.h: 3N doubles x1 y1 z1 x2 ... with a
// point view) in the viewer's length unit (pair minimum at 1), the random sequence of a
// walker, and the few operations on positions every part of the search uses. The geometry built on them is
// in LatticeCuts.h (starting structures cut from lattices), GrowthSites.h (where one more
// particle goes) and ParticleEnergies.h; the energy exactly as the viewer computes it is
// clusterEnergy (cluster/Energy.h).

#include <cstdint>
#include <vector>

#include "common/Positions.h"

namespace search {

// Small, fast generator with a fixed sequence for a given seed on every platform.
class SearchRandom {
public:
    explicit SearchRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t next()
    {
        // splitmix64
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }   // [0, 1)
    double symmetric() { return 2.0 * uniform() - 1.0; }                        // [-1, 1)
    int below(int n) { return static_cast<int>(uniform() * n); }                // [0, n)

private:
    std::uint64_t state_;
};

// Squared distance of the points a and b (three coordinates each).
inline double squaredDistance(const double* a, const double* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Moves the centroid to the origin.
void centreCoordinates(Positions& x);

// x with particle i removed.
Positions withoutParticle(const Positions& x, int i);

// n particles at random in a sphere of about the liquid density, none closer than 0.8.
Positions randomCluster(int n, SearchRandom& random);

}  // namespace search
