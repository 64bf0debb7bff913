#pragma once
// Sweeps of the Lennard-Jones pair term over every pair of particles, on the 3N
// coordinates x1 y1 z1 x2 y2 z2 ... (N = n / 3; trailing coordinates of an n not
// divisible by 3 take no part). Squared distances below kMinSquaredDistance are raised
// to it, so coincident particles give a large but finite energy.
//
// Pairs are visited i = 1..N-1, j = i+1..N. The energy sweep and the gradient sweep are
// the reference; the fused sweep adds the very same terms in the very same order in one
// pass over the pairs, so both give bit-for-bit equal f and g. These are kelvix's sums
// (its objective counts its calls on top of them, minimizer/LjObjective.h) and the ones
// clustertool's results are written from.

#include <vector>

namespace numerics {

// Smallest squared pair distance the sweeps use.
constexpr double kMinSquaredDistance = 1e-13;

// Energy of the n coordinates.
double LjSweepEnergy(int n, const double* x);

// Gradient of the n coordinates into g[0..n-1].
void LjSweepGradient(int n, const double* x, double* g);

// Working arrays of one fused sweep, owned by the caller: one per thread lets several
// threads evaluate at once.
class LjSweepScratch {
private:
    friend void LjEnergyGradientScratch(int, const double*, double&, double*, LjSweepScratch&);
    std::vector<double> values_;
};

// Energy and gradient in one fused sweep, bit for bit those of LjSweepEnergy and
// LjSweepGradient, on the caller's arrays; any size. Safe to call from several threads
// at once, each with its own scratch.
void LjEnergyGradientScratch(int n, const double* x, double& f, double* g, LjSweepScratch& scratch);

// The fused sweep uses AVX lanes where the processor has them. Tests and benchmarks can
// hold it to the base instruction set to check and time that path too.
void LjFusedSweepBaseOnly(bool baseOnly);

}  // namespace numerics
