#pragma once
// The minimizer program: asks for a cluster file name on in, reads the cluster, relaxes
// its Lennard-Jones energy in up to four passes of the conjugate-gradient minimiser and
// rewrites the cluster after every pass, tracing its progress on out. Fatal input and
// output errors go to err as one line. Returns the process exit status.

#include <iosfwd>

// Capacity: 3N <= 15300 coordinates (N <= 5100 particles).
constexpr int kMaxCoordinates = 15300;
constexpr int kWorkSize = 5 * kMaxCoordinates + 2;

// Trace and closing lines of the program.
constexpr const char* kPromptLine = " DAR NOMBRE ARCHIVO BASE TIPO DA000";
constexpr const char* kClosingLine = " TERMINA MINIMIZACION";

int runKelvix(std::istream& in, std::ostream& out, std::ostream& err);

// Whether another pass runs after a pass that ended with info and changed the energy
// by energyChange: only after codes 1, 2 or 3 and a change above the single-precision
// value nearest 5e-5 (4.99999987e-5).
bool passShouldRepeat(int info, double energyChange);
