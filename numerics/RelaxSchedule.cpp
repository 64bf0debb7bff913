// Relaxing a cluster until its energy stops falling (see RelaxSchedule.h).
//
// The passes run L-BFGS for up to kPassIterations iterations each: for a large cluster
// first on cut-off sums (see below), then on the model's faster sum of all pairs (for
// Lennard-Jones the lane-parallel sweep: the same pair terms, summed faster), and last on
// its exact sum (kelvix's fused sweep); they go on until the largest gradient component
// of the exact sum is at most 1e-5 or a pass changes the energy by no more than 1e-9.
#include "numerics/RelaxSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "numerics/Lbfgs.h"
#include "numerics/LjCutoffObjective.h"
#include "numerics/LjFastSweep.h"
#include "numerics/LjSweeps.h"

namespace numerics {

namespace {

constexpr double kGradientTolerance = 1e-5;
constexpr double kEnergyTolerance = 1e-9;
constexpr int kPassIterations = 5000;
constexpr int kMaxPasses = 100;
// From this size on the bulk of the relaxation runs on cut-off sums first.
constexpr int kCutoffFrom = 500;
constexpr double kShortCutoff = 2.5;
constexpr double kNearCutoff = 3.5;
constexpr double kSkin = 0.5;
constexpr int kRounds = 60;
constexpr int kRoundIterations = 300;

class LennardJonesCutOff : public RelaxPartSum {
public:
    LennardJonesCutOff(double cutoff, double skin) : objective_(cutoff, skin) {}
    double energyGradient(int n, const double* x, double* g) override { return objective_.evaluate(n, x, g); }

private:
    LjCutoffObjective objective_;
};

class LennardJonesRelaxModel : public RelaxModel {
public:
    double energyGradient(int n, const double* x, double* g) override
    {
        double f = 0.0;
        LjEnergyGradientScratch(n, x, f, g, scratch_);
        return f;
    }
    double bulkEnergyGradient(int n, const double* x, double* g) override
    {
        return LjFastEnergyGradient(n, x, g, fastScratch_);
    }
    std::unique_ptr<RelaxPartSum> cutOff(double cutoff, double skin) override
    {
        return std::make_unique<LennardJonesCutOff>(cutoff, skin);
    }

private:
    LjSweepScratch scratch_;
    LjFastScratch fastScratch_;
};

// Thrown from an evaluation once the stop token asks to stop: the relaxation ends there.
struct StopRequested {};

void checkStop(const platform::StopToken& stop)
{
    if (stop.stopRequested()) throw StopRequested{};
}

}  // namespace

std::unique_ptr<RelaxModel> lennardJonesRelaxModel() { return std::make_unique<LennardJonesRelaxModel>(); }

RelaxScheduleResult relaxToConvergence(int n, double* x, RelaxModel& model, const platform::StopToken& stop)
{
    RelaxScheduleResult r;
    const int particles = n / 3;
    long& evaluations = r.evaluations;
    // The bulk of the work runs on the faster sum; the last passes and every figure that
    // is reported use the exact sum.
    LbfgsObjective exact = [&](const double* p, double* g) {
        checkStop(stop);
        const double f = model.energyGradient(n, p, g);
        ++evaluations;
        return f;
    };
    LbfgsObjective fast = [&](const double* p, double* g) {
        checkStop(stop);
        ++evaluations;
        return model.bulkEnergyGradient(n, p, g);
    };
    std::vector<double> g(static_cast<std::size_t>(n));
    double energy = 0.0;
    // The stop token is looked at in every evaluation, so a stop ends even a long pass
    // within a fraction of a second.
    try {
        energy = n > 0 ? exact(x, g.data()) : 0.0;
        r.startEnergy = energy;
        double largest = largestComponent(n, g.data());

        Lbfgs lbfgs;
        LbfgsSettings settings;
        settings.gradientTolerance = kGradientTolerance;
        settings.maxIterations = kPassIterations;
        // Large clusters: first a relaxation on the short-range part alone (pairs closer
        // than kShortCutoff, a small part of all pairs), then rounds in which the far pairs'
        // share of the gradient is held at its value at the round's start and only the pairs
        // closer than kNearCutoff are evaluated. The far pairs change the forces little and
        // slowly, so a round needs only one evaluation of all pairs; the passes on all pairs
        // below then start close to the minimum.
        std::unique_ptr<RelaxPartSum> shortRange, nearPairs;
        if (particles >= kCutoffFrom && largest > kGradientTolerance) {
            shortRange = model.cutOff(kShortCutoff, kSkin);
            nearPairs = model.cutOff(kNearCutoff, kSkin);
        }
        if (shortRange && nearPairs) {
            ++r.passes;
            LbfgsSettings s = settings;
            s.gradientTolerance = 1e-3;
            lbfgs.minimise(n, x, g, [&](const double* p, double* grad) {
                checkStop(stop);
                ++evaluations;
                return shortRange->energyGradient(n, p, grad);
            }, s);
            energy = exact(x, g.data());
            largest = largestComponent(n, g.data());

            const std::size_t un = static_cast<std::size_t>(n);
            std::vector<double> far(un), x0(un);
            for (int round = 0; round < kRounds && largest > kGradientTolerance; ++round) {
                ++r.passes;
                std::copy(x, x + n, x0.begin());
                ++evaluations;
                nearPairs->energyGradient(n, x, far.data());
                for (int k = 0; k < n; ++k) far[static_cast<std::size_t>(k)] = g[static_cast<std::size_t>(k)] - far[static_cast<std::size_t>(k)];
                s.gradientTolerance = std::max(0.3 * kGradientTolerance, 0.05 * largest);
                // A round ends after kRoundIterations: the far pairs' gradient is refreshed
                // before the particles have moved far from where it was taken.
                s.maxIterations = kRoundIterations;
                const LbfgsResult q = lbfgs.minimise(n, x, g, [&](const double* p, double* grad) {
                    checkStop(stop);
                    ++evaluations;
                    double e = nearPairs->energyGradient(n, p, grad);
                    for (int k = 0; k < n; ++k) {
                        e += far[static_cast<std::size_t>(k)] * (p[k] - x0[static_cast<std::size_t>(k)]);
                        grad[k] += far[static_cast<std::size_t>(k)];
                    }
                    return e;
                }, s);
                energy = exact(x, g.data());
                largest = largestComponent(n, g.data());
                // A round that stalls short of its tolerance leaves the rest to the passes on
                // all pairs.
                if (q.iterations == 0 || (!q.converged && q.iterations < kRoundIterations)) break;
            }
        }
        bool bulk = true;
        while (largest > kGradientTolerance && r.passes < kMaxPasses) {
            ++r.passes;
            const double previous = energy;
            const LbfgsResult pass = lbfgs.minimise(n, x, g, bulk ? fast : exact, settings);
            if (bulk) {
                // Converged on the faster sum: check, and go on if need be, on the exact one.
                energy = exact(x, g.data());
                largest = largestComponent(n, g.data());
                if (pass.converged || std::fabs(previous - energy) <= kEnergyTolerance) bulk = false;
                continue;
            }
            energy = pass.energy;
            largest = pass.largestGradient;
            if (largest > kGradientTolerance && std::fabs(previous - energy) <= kEnergyTolerance) {
                r.info = kRelaxStalled;
                break;
            }
        }
        // The result holds the energy of the final coordinates as the exact sum gives it.
        if (n > 0) energy = exact(x, g.data());
    } catch (const StopRequested&) {
        r.stopped = true;
        return r;
    }
    r.energy = energy;
    return r;
}

}  // namespace numerics
