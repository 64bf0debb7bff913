#pragma once
// Running the minimizer kelvix for the workflows, and the work-file copies around it.

#include <memory>
#include <string>

#include "cluster/Cluster.h"

namespace workflows {

// The minimizer program to run; empty (the default) means kelvix beside the clusterlab
// binary, else the one on PATH. Tests point it at a built kelvix or at a missing path.
std::string& minimizerProgramOverride();

// The largest cluster kelvix takes: 3N coordinates up to this capacity (N <= 5100).
constexpr int kMinimizerMaxCoordinates = 15300;

// How a run of the minimizer ended.
enum class MinimizerRun {
    finished,     // it ran and exited with status 0
    failed,       // it ran and exited non-zero or was killed: its work file is not trusted
    notStarted,   // it could not be started: the work file holds the unrelaxed cluster
};

// Runs the minimizer directly (no shell) with standard input from "AFILKV48.txt" and
// standard output to stdoutFile (empty: the viewer's console), and waits for it. The
// console is flushed first so the minimizer's trace follows what was printed before.
// The minimizer ends with the viewer (platform::childrenEndWithParent), should the viewer
// be killed while it waits.
// A failed run prints one line ("kelvix failed: exit status 1", "kelvix failed: killed
// by signal 11"); one that cannot be started prints one line saying so. Either way the
// caller keeps its cluster and records nothing: only a finished run is read back.
MinimizerRun runMinimizer(const std::string& stdoutFile);

// Reads back the work file the minimizer rewrote. Unless it holds a whole cluster of
// `expected` particles (every particle line read), prints one line saying what it
// holds instead and gives nothing; the caller then keeps what it had.
std::unique_ptr<cluster::Cluster> readBackWorkFile(const std::string& name, int expected);

// Plain copy of from onto to. When confirmationFile is given, it receives the one-line
// confirmation a copy command leaves there ("        1 file(s) copied.", or 0 when the
// copy failed).
bool copyWorkFile(const std::string& from, const std::string& to,
                  const std::string& confirmationFile = std::string());

}  // namespace workflows
