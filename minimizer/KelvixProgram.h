#pragma once
// The minimizer program: asks for a cluster file name on in, reads the cluster, relaxes
// its Lennard-Jones energy in up to four passes of the conjugate-gradient minimiser and
// rewrites the cluster after every pass, tracing its progress on out. Fatal input and
// output errors go to err as one line. Returns the process exit status. A run whose last
// pass ends above its starting energy (see endsAboveStart), or at no finite energy,
// relaxed nothing: it says so in one line, puts the file back as it was and returns 1.

#include <iosfwd>

#include "minimizer/KelvixLimits.h"

namespace minimizer {

// Work storage of the minimiser at the capacity (KelvixLimits.h).
constexpr int kWorkSize = 5 * kMaxCoordinates + 2;

// Trace and closing lines of the program.
constexpr const char* kPromptLine = " DAR NOMBRE ARCHIVO BASE TIPO DA000";
constexpr const char* kClosingLine = " TERMINA MINIMIZACION";

int runKelvix(std::istream& in, std::ostream& out, std::ostream& err);

// Whether another pass runs after a pass that ended with info and changed the energy
// by energyChange: only after codes 1, 2 or 3 and a change above the single-precision
// value nearest 5e-5 (4.99999987e-5).
bool passShouldRepeat(int info, double energyChange);

// Whether a relaxation from startEnergy ended truly above it: at no finite energy, or
// higher by more than the rounding of two evaluations of the energy sum of particleCount
// particles (about four ulps of |startEnergy| per pair) and the window of the
// minimiser's stagnation exit (five times 1.25e-6 and the single-precision rounding of
// the energy). A cluster already at its minimum ends within these of its start, and is
// not above it; a cluster collapsed by an overshooting line search ends far above.
bool endsAboveStart(double startEnergy, double endEnergy, int particleCount);

}  // namespace minimizer
