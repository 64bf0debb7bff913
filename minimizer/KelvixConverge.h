#pragma once
// kelvix's file relaxed until its energy stops falling (clustertool relax --converge and
// the library's relax to convergence): read as kelvix reads it (KelvixFile.h), relaxed by
// the schedule of numerics/RelaxSchedule.h on the Lennard-Jones model, and written in
// kelvix's layout with its summary line and counters.

#include <string>

#include "platform/StopToken.h"

namespace minimizer {

struct ConvergeOutcome {
    bool ok = false;
    bool stopped = false;       // the stop token asked to stop (platform/StopToken.h): nothing written
    std::string error;          // one line when !ok
    int particles = 0;
    int passes = 0;             // minimisation passes it took
    long evaluations = 0;       // energy+gradient evaluations
    double startEnergy = 0.0;
    double finalEnergy = 0.0;
    std::string text;           // when ok: the relaxed file
};

// Relaxes the cluster of kelvix's file text (name names it in messages) until the largest
// gradient component is at most 1e-5 or a further pass changes the energy by no more than
// 1e-9. An end above the start (as kelvix judges it: endsAboveStart) is refused. Safe to
// call from several threads at once. Once stop asks to stop, the relaxation ends at its
// next evaluation.
ConvergeOutcome convergeKelvixText(const std::string& name, const std::string& text, const platform::StopToken& stop);

}  // namespace minimizer
