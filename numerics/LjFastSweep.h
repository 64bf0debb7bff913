#pragma once
// A faster Lennard-Jones energy and gradient for the bulk of a long relaxation: the
// same pair terms as the sweeps of LjSweeps.h (V = r^-12 - 2 r^-6, squared distances
// raised to 1e-13), but summed in several independent lanes and with one division per
// pair, so the sums differ from the fused sweep's in the last bits. Results that are
// written or compared use the fused sweep; this one only moves the coordinates there
// faster.

#include <vector>

class LjFastScratch {
public:
    std::vector<double> values;
};

// Energy and gradient of the n coordinates (x1 y1 z1 x2 ...); safe to call from several
// threads at once, each with its own scratch.
double LjFastEnergyGradient(int n, const double* x, double* g, LjFastScratch& scratch);
