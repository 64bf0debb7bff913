// Relaxing a cluster file until its energy stops falling (see Converge.h).
//
// kelvix stops after four passes of its conjugate-gradient minimiser, which leaves a
// large random cluster far from its minimum. Here the whole relaxation is done by
// passes of L-BFGS: for a large cluster first on cut-off potentials (see below), then
// on the lane-parallel sweep of all pairs (the same pair terms, summed faster), and last
// on kelvix's fused sweep itself; each pass runs up to
// kPassIterations iterations, and the passes go on until the largest gradient component
// of the fused sweep is at most 1e-5 or a pass changes the energy by no more than 1e-9.
// The result is written in kelvix's layout, with its summary line and counters, where
// kelvix writes its passes for that file.
#include "tool/Converge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "formats/TextFiles.h"
#include "minimizer/FreeFormatReader.h"
#include "minimizer/KelvixLayout.h"
#include "minimizer/KelvixProgram.h"
#include "numerics/Lbfgs.h"
#include "numerics/LjCutoffObjective.h"
#include "numerics/LjFastSweep.h"
#include "numerics/LjSweeps.h"
#include "platform/Platform.h"
#include "platform/StopToken.h"

namespace {

constexpr double kGradientTolerance = 1e-5;
constexpr double kEnergyTolerance = 1e-9;
constexpr int kPassIterations = 5000;
constexpr int kMaxPasses = 100;
constexpr int kTailLines = 8;
// From this size on the bulk of the relaxation runs on cut-off potentials first.
constexpr int kCutoffFrom = 500;
constexpr double kShortCutoff = 2.5;
constexpr double kNearCutoff = 3.5;
constexpr double kSkin = 0.5;
constexpr int kRounds = 60;
constexpr int kRoundIterations = 300;

// Info code of the summary line: 0 when the gradient test was met, 4 (kelvix's code
// for a stalled energy) when the energy stopped changing first.
constexpr int kInfoConverged = 0;
constexpr int kInfoStalled = 4;

struct ClusterText {
    int n = 0;
    double range = 0.0;
    std::vector<double> x;
    std::string tail[5];
};

// Reads the file as kelvix does: header, coordinates and up to eight tail lines (lines 1
// to 4 go to slot A, the last one stays, 5 to 8 to slots B to E).
bool readKelvixInput(const std::string& path, ClusterText& c, std::string& error)
{
    std::string whole;
    if (!formats::readFileText(path, &whole)) {
        error = path + ": cannot be opened";
        return false;
    }
    std::istringstream file(whole);
    FreeFormatReader reader(file);
    long long count = 0, flag = 0;
    ReadStatus st = reader.readInteger(count);
    if (st == ReadStatus::kOk) st = reader.readReal(c.range);
    if (st == ReadStatus::kOk) st = reader.readInteger(flag);
    if (st == ReadStatus::kOk && (count < 0 || count > kMaxCoordinates)) {
        error = path + ": announces " + std::to_string(count) + " coordinates, outside 0 to " +
                std::to_string(kMaxCoordinates);
        return false;
    }
    if (st == ReadStatus::kOk) {
        c.n = static_cast<int>(count);
        c.x.assign(static_cast<std::size_t>(c.n), 0.0);
        st = reader.readReals(c.x.data(), c.n);
    }
    if (st == ReadStatus::kEndOfFile) {
        error = path + ": ends before its last coordinate";
        return false;
    }
    if (st == ReadStatus::kUnreadable) {
        error = path + ": unreadable number '" + reader.badToken() + "' on line " + std::to_string(reader.badLine());
        return false;
    }
    for (std::string& s : c.tail) s.assign(kTailSlotWidth, ' ');
    std::string text;
    for (int line = 1; line <= kTailLines; ++line) {
        if (reader.readText(text, kTailSlotWidth) != ReadStatus::kOk) break;
        c.tail[line <= 4 ? 0 : line - 4] = text;
    }
    return true;
}

// Thrown from an evaluation once a stop signal came: the relaxation ends there and the
// file is left as it was.
struct StopRequested {};

void checkStop(const platform::StopToken& stop)
{
    if (stop.stopRequested()) throw StopRequested{};
}

}  // namespace

ConvergeOutcome convergeClusterFile(const std::string& path, const platform::StopToken& stop)
{
    ConvergeOutcome r;
    ClusterText c;
    if (!readKelvixInput(path, c, r.error)) return r;
    const int n = c.n;
    r.particles = n / 3;

    // The bulk of the work runs on the faster sweep; the last passes and every figure
    // that is written use the fused sweep kelvix minimises.
    LjSweepScratch scratch;
    LjFastScratch fastScratch;
    long evaluations = 0;
    LbfgsObjective exact = [&](const double* p, double* g) {
        checkStop(stop);
        double f = 0.0;
        LjEnergyGradientScratch(n, p, f, g, scratch);
        ++evaluations;
        return f;
    };
    LbfgsObjective fast = [&](const double* p, double* g) {
        checkStop(stop);
        ++evaluations;
        return LjFastEnergyGradient(n, p, g, fastScratch);
    };
    std::vector<double> g(static_cast<std::size_t>(n));
    double energy = 0.0;
    int info = kInfoConverged;
    // The stop token is looked at in every evaluation, so a stop signal ends even a
    // long pass within a fraction of a second.
    try {
        energy = n > 0 ? exact(c.x.data(), g.data()) : 0.0;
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
        if (r.particles >= kCutoffFrom && largest > kGradientTolerance) {
            ++r.passes;
            LjCutoffObjective shortRange(kShortCutoff, kSkin);
            LbfgsSettings s = settings;
            s.gradientTolerance = 1e-3;
            lbfgs.minimise(n, c.x.data(), g, [&](const double* p, double* grad) {
                checkStop(stop);
                ++evaluations;
                return shortRange.evaluate(n, p, grad);
            }, s);
            energy = exact(c.x.data(), g.data());
            largest = largestComponent(n, g.data());

            LjCutoffObjective nearPairs(kNearCutoff, kSkin);
            std::vector<double> far(static_cast<std::size_t>(n)), x0(static_cast<std::size_t>(n));
            for (int round = 0; round < kRounds && largest > kGradientTolerance; ++round) {
                ++r.passes;
                x0 = c.x;
                ++evaluations;
                nearPairs.evaluate(n, c.x.data(), far.data());
                for (int k = 0; k < n; ++k) far[static_cast<std::size_t>(k)] = g[static_cast<std::size_t>(k)] - far[static_cast<std::size_t>(k)];
                s.gradientTolerance = std::max(0.3 * kGradientTolerance, 0.05 * largest);
                // A round ends after kRoundIterations: the far pairs' gradient is refreshed
                // before the particles have moved far from where it was taken.
                s.maxIterations = kRoundIterations;
                const LbfgsResult q = lbfgs.minimise(n, c.x.data(), g, [&](const double* p, double* grad) {
                    checkStop(stop);
                    ++evaluations;
                    double e = nearPairs.evaluate(n, p, grad);
                    for (int k = 0; k < n; ++k) {
                        e += far[static_cast<std::size_t>(k)] * (p[k] - x0[static_cast<std::size_t>(k)]);
                        grad[k] += far[static_cast<std::size_t>(k)];
                    }
                    return e;
                }, s);
                energy = exact(c.x.data(), g.data());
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
            const LbfgsResult pass = lbfgs.minimise(n, c.x.data(), g, bulk ? fast : exact, settings);
            if (bulk) {
                // Converged on the fast sweep: check, and go on if need be, on the fused one.
                energy = exact(c.x.data(), g.data());
                largest = largestComponent(n, g.data());
                if (pass.converged || std::fabs(previous - energy) <= kEnergyTolerance) bulk = false;
                continue;
            }
            energy = pass.energy;
            largest = pass.largestGradient;
            if (largest > kGradientTolerance && std::fabs(previous - energy) <= kEnergyTolerance) {
                info = kInfoStalled;
                break;
            }
        }
        // The summary holds the energy of the final coordinates as kelvix computes it.
        if (n > 0) energy = exact(c.x.data(), g.data());
    } catch (const StopRequested&) {
        r.stopped = true;
        r.error = path + ": stopped before it was relaxed, left as it was";
        return r;
    }
    r.finalEnergy = energy;
    r.evaluations = evaluations;
    // As kelvix refuses it (endsAboveStart): an end truly above the start, beyond the
    // rounding of the energy sum (a cluster already at its minimum ends a few ulps above
    // or below it), or no finite end, is no relaxation, and the file stays as it was.
    if (endsAboveStart(r.startEnergy, energy, r.particles)) {
        char figures[128];
        std::snprintf(figures, sizeof figures, "%.10g, above its starting energy %.10g", energy, r.startEnergy);
        r.error = path + ": relaxing ends at the energy " + figures + "; nothing is written";
        return r;
    }

    PassResult result;
    result.coordinateCount = n;
    result.rangeParameter = c.range;
    result.x = c.x.data();
    result.energy = energy;
    result.info = info;
    const int counted = evaluations > 999999 ? 999999 : static_cast<int>(evaluations);
    result.evalF = counted;
    result.evalGradF = counted;
    result.tailSlots = c.tail;
    const std::filesystem::path input(path);
    const std::string name = passOutputFileName(input.filename().string(), r.particles, std::max(1, r.passes));
    const std::string target = input.has_parent_path() ? (input.parent_path() / name).string() : name;
    if (!platform::writeFileAtomically(target, outputFileText(result), nullptr)) {
        r.error = target + ": cannot be written";
        return r;
    }
    r.ok = true;
    return r;
}
