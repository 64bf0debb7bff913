#pragma once
// Relaxing a cluster to its local minimum, as clustertool relax does:
//   Kelvix    kelvix's exact conjugate-gradient passes: the kelvix program itself runs on
//             the cluster, so the relaxed cluster written as a file is byte for byte the
//             file `clustertool relax` leaves;
//   Converge  L-BFGS until the energy stops falling (`clustertool relax --converge`).

#include <string>

#include "clusterlab/Formats.h"
#include "clusterlab/StopToken.h"

namespace clusterlab {

enum class RelaxMethod { Kelvix, Converge };

struct RelaxOptions {
    RelaxMethod method = RelaxMethod::Kelvix;
    // The kelvix program; empty: beside this program, then the installed one, then PATH.
    std::string kelvix;
    // Converge: the relaxation ends at its next evaluation once this asks to stop
    // (clusterlab::Error "...: stopped before it was relaxed").
    StopToken stop = programStopToken();
};

struct RelaxResult {
    Cluster cluster;             // the relaxed cluster, in the input's format and units
    double startEnergy = 0.0;
    double energy = 0.0;         // the final energy
    long evaluations = 0;
    int passes = 0;
};

// clusterlab::Error with the command line's line for a cluster that cannot be relaxed
// (particles at one place, more than kelvix holds, kelvix failing).
RelaxResult relax(const Cluster& c, const RelaxOptions& options = RelaxOptions());

// Where relax finds kelvix when RelaxOptions::kelvix is empty (empty when nowhere).
std::string kelvixProgram();

}  // namespace clusterlab
