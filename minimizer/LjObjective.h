#pragma once
// kelvix's objective: the Lennard-Jones energy V(r) = r^-12 - 2 r^-6 summed over every
// pair of particles, and its gradient, as functions of the 3N coordinates
// x1 y1 z1 x2 y2 z2 ..., counted in the program's evaluation counters. The sums are the
// sweeps of numerics/LjSweeps.h (pairs i = 1..N-1, j = i+1..N, squared distances raised
// to kMinSquaredDistance).
//
// The two-sweep form (LjEnergy, then LjGradient) is the reference; LjEnergyGradient adds
// the very same terms in the very same order in one sweep, so both give bit-for-bit
// equal f and g.

#include "numerics/LjSweeps.h"

namespace minimizer {

// Evaluation counters; the program zeroes them once and they accumulate over the run.
extern int totEvalF;
extern int totEvalGradF;

// Energy of the n coordinates into f; counts one energy evaluation.
void LjEnergy(int n, const double* x, double& f);

// Gradient into g[0..n-1]; counts one gradient evaluation.
void LjGradient(int n, const double* x, double* g);

// Energy and gradient in one sweep over the pairs; counts once in each counter. This
// is the objective the minimisation runs on. Its working arrays are one process-wide
// set: for several threads at once, use LjEnergyGradientScratch (uncounted).
void LjEnergyGradient(int n, const double* x, double& f, double* g);

// Reference form of LjEnergyGradient: LjEnergy, then LjGradient.
void LjEnergyGradientTwoSweep(int n, const double* x, double& f, double* g);

}  // namespace minimizer
