#pragma once
// The search's quench: L-BFGS (numerics/Lbfgs.h) on the lane sweep
// (numerics/LjFastSweep.h), with the point, the gradient and the L-BFGS memory all held
// in the sweep's per-axis arrays. An evaluation then copies nothing in or out: the
// coordinates are copied in once at the start of a quench and out once at its end. The
// steps and their sums are those of Lbfgs::minimise on LjFastEnergyGradient (the values
// visited in the order x1 y1 z1 x2 ...), so the result is the same to the last bit.

#include <vector>

#include "numerics/Lbfgs.h"

class LjQuench {
public:
    // Minimises the n coordinates x (x1 y1 z1 x2 ...; n a multiple of 3) in place.
    LbfgsResult relax(int n, double* x, const LbfgsSettings& settings);

private:
    std::vector<double> values_;
};
