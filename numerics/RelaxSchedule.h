#pragma once
// Relaxing a cluster until its energy stops falling (clustertool relax --converge, the
// library's relax to convergence): passes of L-BFGS (Lbfgs.h) on an energy model, until
// the largest gradient component of the model's exact sum is at most 1e-5 or a pass
// changes the energy by no more than 1e-9.
//
// kelvix stops after four passes of its conjugate-gradient minimiser, which leaves a
// large random cluster far from its minimum. Here the bulk of the work runs on the
// model's faster sum; for a large cluster first on cut-off sums (see RelaxSchedule.cpp);
// the last passes and every energy the result reports use the exact sum.

#include <memory>

#include "platform/StopToken.h"

namespace numerics {

// A sum of the energy over part of the pairs, kept from one evaluation to the next (its
// pair lists): the energy of the n coordinates x1 y1 z1 x2 ..., its gradient into
// g[0..n-1].
class RelaxPartSum {
public:
    virtual ~RelaxPartSum() = default;
    virtual double energyGradient(int n, const double* x, double* g) = 0;
};

// What a relaxation runs on. Another potential provides the exact sum; a faster sum of
// the same terms and the cut-off sums are optional.
class RelaxModel {
public:
    virtual ~RelaxModel() = default;
    // The sum results are judged and written by: the energy of the n coordinates, its
    // gradient into g[0..n-1].
    virtual double energyGradient(int n, const double* x, double* g) = 0;
    // The same terms summed faster (the last bits may differ): it moves the coordinates
    // in the bulk of the passes. By default the exact sum.
    virtual double bulkEnergyGradient(int n, const double* x, double* g) { return energyGradient(n, x, g); }
    // The energy of the pairs closer than cutoff, cut off smoothly there so that energy
    // and gradient stay continuous, on pair lists of the pairs within cutoff + skin; for
    // the first stretch of a large cluster. Null when the model has none: the schedule
    // then runs on all pairs from the start.
    virtual std::unique_ptr<RelaxPartSum> cutOff(double /*cutoff*/, double /*skin*/) { return nullptr; }
};

// The Lennard-Jones model: kelvix's fused sweep (LjSweeps.h) as the exact sum, the lane
// sweep (LjFastSweep.h) as the faster one, the cut-off pair lists of LjCutoffObjective.h.
// One per relaxation: it holds the sweeps' scratch, so relaxations in several threads at
// once each need their own.
std::unique_ptr<RelaxModel> lennardJonesRelaxModel();

// Info codes of a relaxation to convergence, as kelvix's summary line shows them.
constexpr int kRelaxConverged = 0;   // the gradient test was met
constexpr int kRelaxStalled = 4;     // the energy stopped changing first (kelvix's code)

struct RelaxScheduleResult {
    bool stopped = false;       // the stop token asked to stop: x holds where it was then
    int passes = 0;             // minimisation passes it took
    long evaluations = 0;       // energy+gradient evaluations
    double startEnergy = 0.0;   // the exact sum at the start
    double energy = 0.0;        // the exact sum at the final coordinates
    int info = kRelaxConverged;
};

// Relaxes the n coordinates x in place on model. Once stop asks to stop the relaxation
// ends at its next evaluation (a long pass within a fraction of a second) with
// `stopped` set. Safe to call from several threads at once, each with its own model.
RelaxScheduleResult relaxToConvergence(int n, double* x, RelaxModel& model, const platform::StopToken& stop);

}  // namespace numerics
