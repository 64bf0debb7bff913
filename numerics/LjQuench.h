#pragma once
// The search's quench: L-BFGS (numerics/Lbfgs.h) on the lane sweep
// (numerics/LjFastSweep.h), with the point, the gradient and the L-BFGS memory all held
// in the sweep's per-axis arrays. An evaluation then copies nothing in or out: the
// coordinates are copied in once at the start of a quench and out once at its end. The
// steps are those of Lbfgs::minimise, but every dot product runs in eight partial sums
// over each axis array in turn (value k of an axis into sum k mod 8), added in a fixed
// order: the additions form short independent chains, which is what bounds the speed on
// small clusters. The passes run on blocks of eight values in vector registers as wide
// as the processor has (the sweep's width, LjLaneSweepWidth, chosen at run time; width 1
// is one value at a time), each value rounded as alone, so every width gives the same
// bits. The result differs from the serial Lbfgs::minimise on
// LjFastEnergyGradient in the last bits (and so, after many steps, the minimum reached
// may differ), but is the same from run to run and for every lane width of the sweep.

#include <vector>

#include "numerics/Lbfgs.h"

class LjQuench {
public:
    // Minimises the n coordinates x (x1 y1 z1 x2 ...; n a multiple of 3) in place.
    LbfgsResult relax(int n, double* x, const LbfgsSettings& settings);

private:
    std::vector<double> values_;
};
