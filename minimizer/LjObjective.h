#pragma once
// The minimizer's objective: the Lennard-Jones energy V(r) = r^-12 - 2 r^-6 summed over
// every pair of particles, and its gradient, as functions of the 3N coordinates
// x1 y1 z1 x2 y2 z2 ... (N = n / 3; trailing coordinates of an n not divisible by 3
// take no part). Squared distances below 1e-13 are raised to 1e-13, so coincident
// particles give a large but finite energy.
//
// Pairs are visited i = 1..N-1, j = i+1..N. The two-sweep form (LjEnergy, then
// LjGradient) is the reference; LjEnergyGradient adds the very same terms in the very
// same order in one sweep, so both give bit-for-bit equal f and g.

#include <vector>

// Evaluation counters; the program zeroes them once and they accumulate over the run.
extern int totEvalF;
extern int totEvalGradF;

// Smallest squared pair distance the objective uses.
constexpr double kMinSquaredDistance = 1e-13;

// Energy of the n coordinates into f; counts one energy evaluation.
void LjEnergy(int n, const double* x, double& f);

// Gradient into g[0..n-1]; counts one gradient evaluation.
void LjGradient(int n, const double* x, double* g);

// Energy and gradient in one sweep over the pairs; counts once in each counter. This
// is the objective the minimisation runs on.
void LjEnergyGradient(int n, const double* x, double& f, double* g);

// Working arrays of one fused sweep, owned by the caller: one per thread lets several
// threads evaluate at once, since the counted LjEnergyGradient shares one process-wide
// set and the counters.
class LjSweepScratch {
private:
    friend void LjEnergyGradientScratch(int, const double*, double&, double*, LjSweepScratch&);
    std::vector<double> values_;
};

// The same sweep as LjEnergyGradient, bit for bit, on the caller's arrays and with no
// count in the evaluation counters; any size. Safe to call from several threads at once,
// each with its own scratch.
void LjEnergyGradientScratch(int n, const double* x, double& f, double* g, LjSweepScratch& scratch);

// Reference form of LjEnergyGradient: LjEnergy, then LjGradient.
void LjEnergyGradientTwoSweep(int n, const double* x, double& f, double* g);

// The fused sweep uses AVX lanes where the processor has them. Tests and benchmarks can
// hold it to the base instruction set to check and time that path too.
void LjFusedSweepBaseOnly(bool baseOnly);
