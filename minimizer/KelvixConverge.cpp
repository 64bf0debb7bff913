// kelvix's file relaxed until its energy stops falling (see KelvixConverge.h).
#include "minimizer/KelvixConverge.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "minimizer/KelvixFile.h"
#include "minimizer/KelvixLimits.h"
#include "minimizer/KelvixProgram.h"
#include "numerics/RelaxSchedule.h"

namespace minimizer {

using numerics::lennardJonesRelaxModel;
using numerics::RelaxModel;
using numerics::RelaxScheduleResult;
using numerics::relaxToConvergence;

namespace {

// The read's failure in one line naming the file; empty when it was read.
std::string readFailure(const std::string& name, const KelvixFileRead& read, const KelvixFile& file)
{
    switch (read.status) {
    case KelvixFileRead::kOk: return std::string();
    case KelvixFileRead::kEndOfFile: return name + ": ends before its last coordinate";
    case KelvixFileRead::kUnreadable:
        return name + ": unreadable number '" + read.badToken + "' on line " + std::to_string(read.badLine);
    case KelvixFileRead::kCountOutOfRange:
        return name + ": announces " + std::to_string(file.coordinateCount) + " coordinates, outside 0 to " +
               std::to_string(kMaxCoordinates);
    }
    return name + ": cannot be read";
}

}  // namespace

ConvergeOutcome convergeKelvixText(const std::string& name, const std::string& text, const platform::StopToken& stop)
{
    ConvergeOutcome r;
    KelvixFile file;
    std::istringstream in(text);
    r.error = readFailure(name, readKelvixFile(in, file), file);
    if (!r.error.empty()) return r;
    const int n = static_cast<int>(file.coordinateCount);
    r.particles = file.particleCount();

    const std::unique_ptr<RelaxModel> model = lennardJonesRelaxModel();
    const RelaxScheduleResult relaxed = relaxToConvergence(n, file.x.data(), *model, stop);
    r.passes = relaxed.passes;
    r.startEnergy = relaxed.startEnergy;
    if (relaxed.stopped) {
        r.stopped = true;
        r.error = name + ": stopped before it was relaxed, left as it was";
        return r;
    }
    r.finalEnergy = relaxed.energy;
    r.evaluations = relaxed.evaluations;
    // As kelvix refuses it (endsAboveStart): an end truly above the start, beyond the
    // rounding of the energy sum (a cluster already at its minimum ends a few ulps above
    // or below it), or no finite end, is no relaxation, and nothing is written.
    if (endsAboveStart(r.startEnergy, r.finalEnergy, r.particles)) {
        char figures[128];
        std::snprintf(figures, sizeof figures, "%.10g, above its starting energy %.10g", r.finalEnergy,
                      r.startEnergy);
        r.error = name + ": relaxing ends at the energy " + figures + "; nothing is written";
        return r;
    }

    KelvixSummary summary;
    summary.energy = r.finalEnergy;
    summary.info = relaxed.info;
    const int counted = r.evaluations > 999999 ? 999999 : static_cast<int>(r.evaluations);
    summary.evalF = counted;
    summary.evalGradF = counted;
    r.text = kelvixFileText(file, summary);
    r.ok = true;
    return r;
}

}  // namespace minimizer
