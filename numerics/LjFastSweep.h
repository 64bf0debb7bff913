#pragma once
// A faster Lennard-Jones energy and gradient for the bulk of a long relaxation: the
// same pair terms as the sweeps of LjSweeps.h (V = r^-12 - 2 r^-6, squared distances
// raised to 1e-13), but summed in eight independent lanes and with one division per
// pair, so the sums differ from the fused sweep's in the last bits. Results that are
// written or compared use the fused sweep; this one only moves the coordinates there
// faster (the search's quenches run on it).
//
// The lane sums: the particles are held one array per axis. Lane k of the energy and of
// g_i takes the pairs with j = k mod 8, one after the other in j order (rows i = 1, 2, ...
// for the energy). A row's eight sums are added in a fixed order (lanes k and k + 4
// first, giving m0 .. m3, then (m0 + m1) + (m2 + m3)) and the result is added to what the
// earlier rows took from g_i; the energy's eight sums are added the same way at the end.
// The kernel computes the pair terms 2, 4 or 8 at a time (the base instruction set,
// AVX2, AVX-512, chosen at run time), but every width keeps the eight lane sums apart (in
// one register or in several) and adds into them in the same order, so every width gives
// the same bits and no width waits on additions it does not need. A block of pairs may
// start before a row's first pair and run into far-away padding particles: those lanes
// add zeros, which change nothing (no sum here is ever -0), so the blocks start and end
// on multiples of eight.

#include <vector>

namespace numerics {

// Per-axis arrays of one cluster for the lane sweep: count particles in padded slots
// (LjLanePadded) of each array, the padding slots holding the far-away particles of
// LjLanePaddingX; rows holds 3 padded values of the sweep's own.
struct LjLaneArrays {
    const double* x;
    const double* y;
    const double* z;
    double* gx;
    double* gy;
    double* gz;
    double* rows;
    int count;
    int padded;
};

// Slots per axis for count particles: a multiple of eight.
inline int LjLanePadded(int count) { return (count + 7) / 8 * 8; }

// The far-away particle in padding slot k (k >= count) of an axis array: x gets
// 1e160 (k - count + 1), y and z 0. Its squared distance to any particle is infinite,
// so 1 / r2 and all its pair terms are exact zeros, with no subnormal number on the
// way (which would cost the processor dearly).
inline double LjLanePaddingX(int k, int count) { return 1e160 * (k - count + 1); }

// Energy of the arrays' particles; their gradient into gx, gy, gz[0 .. count - 1]
// (the padding slots are the sweep's own).
double LjLaneSweep(const LjLaneArrays& a);

// The widths: 1 is the plain scalar loop in the lane order (the reference), 2 the base
// instruction set, 4 AVX2, 8 AVX-512. Tests and benchmarks force one through this seam;
// 0 restores the widest the processor has. A width the processor lacks is not chosen.
void LjLaneSweepWidth(int width);
int LjLaneSweepWidthInUse();
// The widest the processor has (2, 4 or 8).
int LjLaneSweepWidest();

class LjFastScratch {
public:
    std::vector<double> values;
};

// Energy and gradient of the n coordinates (x1 y1 z1 x2 ...); safe to call from several
// threads at once, each with its own scratch.
double LjFastEnergyGradient(int n, const double* x, double* g, LjFastScratch& scratch);

}  // namespace numerics
