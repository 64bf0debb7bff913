#pragma once
// The quench of a walk: how a walker relaxes a start or a moved cluster to the local
// minimum below it. A walker owns its quench (it keeps scratch space); which quench a walk
// uses is its assembly's part (Assemblies.h), and the walk only calls relax(). Another
// quench (another energy model, a cut-off pair list for large clusters) is one more class
// with relax().

#include "numerics/LjQuench.h"
#include "search/Coordinates.h"

namespace search {

class Quench {
public:
    virtual ~Quench() = default;
    // Relaxes x in place to the local minimum below it; returns its energy.
    virtual double relax(Coordinates& x) = 0;
};

// L-BFGS on the lane-parallel sweep, which is faster than the fused one, in the sweep's
// own per-axis arrays (numerics/LjQuench.h), until the largest gradient component is at
// most tolerance. A record is polished on the fused sweep afterwards and its energy
// recomputed as the viewer does (Record.h).
class LaneQuench : public Quench {
public:
    // The largest gradient component of a cluster the walks relax.
    static constexpr double kTolerance = 1e-5;

    explicit LaneQuench(double tolerance = kTolerance);
    double relax(Coordinates& x) override;

private:
    LjQuench quench_;
    LbfgsSettings settings_;
};

}  // namespace search
