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
    // Relaxes x in place to the local minimum below it; returns its energy. x is a moved
    // cluster, near a minimum.
    virtual double relax(Positions& x) = 0;
    // The same for a start, which may be far from any minimum (a random cluster).
    virtual double relaxStart(Positions& x) { return relax(x); }
};

// L-BFGS on the lane-parallel sweep, which is faster than the fused one, in the sweep's
// own per-axis arrays (numerics/LjQuench.h), until the largest gradient component is at
// most tolerance. From kQuenchNearFirstFrom particles on most of a quench of a moved
// cluster runs on the near pairs and only its end on all pairs (LjQuench::relaxNearFirst),
// so its minimum and energy are still those of all pairs. Starts are quenched on all
// pairs throughout: a start may be a random cluster, and far from any minimum the near
// pairs take several times the steps (starts are few). A record is polished on the fused
// sweep afterwards and its energy recomputed as the viewer does (Record.h).
class LaneQuench : public Quench {
public:
    // The largest gradient component of a cluster the walks relax.
    static constexpr double kTolerance = 1e-5;

    explicit LaneQuench(double tolerance = kTolerance);
    double relax(Positions& x) override;
    double relaxStart(Positions& x) override;

private:
    numerics::LjQuench quench_;
    numerics::LbfgsSettings settings_;
};

}  // namespace search
