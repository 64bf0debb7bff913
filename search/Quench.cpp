// The quench of a walk (see Quench.h).
#include "search/Quench.h"

using numerics::kQuenchNearFirstFrom;

namespace search {

// Relaxes clusters in place with one tolerance for both entry points, choosing the near-pair route
// by size for moved clusters only.
LaneQuench::LaneQuench(double tolerance) { settings_.gradientTolerance = tolerance; }

double LaneQuench::relax(Positions& positions)
{
    std::vector<double>& x = positions.values();
    const int n = static_cast<int>(x.size());
    // Here n counts coordinates, three per particle, while the limit is in particles.
    if (n / 3 >= kQuenchNearFirstFrom) return quench_.relaxNearFirst(n, x.data(), settings_).energy;
    return quench_.relax(n, x.data(), settings_).energy;
}

double LaneQuench::relaxStart(Positions& positions)
{
    std::vector<double>& x = positions.values();
    return quench_.relax(static_cast<int>(x.size()), x.data(), settings_).energy;
}

}  // namespace search
