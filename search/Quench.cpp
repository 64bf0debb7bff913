// The quench of a walk (see Quench.h).
#include "search/Quench.h"

namespace search {

LaneQuench::LaneQuench(double tolerance) { settings_.gradientTolerance = tolerance; }

double LaneQuench::relax(Coordinates& x)
{
    return quench_.relax(static_cast<int>(x.size()), x.data(), settings_).energy;
}

}  // namespace search
