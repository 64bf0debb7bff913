#pragma once
// Running the minimizer kelvix for the workflows, and the work-file copies around it.

#include <string>

// The minimizer program to run; empty (the default) means kelvix beside the clusterlab
// binary, else the one on PATH. Tests point it at a built kelvix or at a missing path.
std::string& minimizerProgramOverride();

// Runs the minimizer directly (no shell) with standard input from "AFILKV48.txt" and
// standard output to stdoutFile (empty: the viewer's console), and waits for it. The
// console is flushed first so the minimizer's trace follows what was printed before.
// When it cannot be started, prints one line saying so and returns false; the caller
// goes on and reloads the work file as it was written.
bool runMinimizer(const std::string& stdoutFile);

// Plain copy of from onto to. When confirmationFile is given, it receives the one-line
// confirmation a copy command leaves there ("        1 file(s) copied.", or 0 when the
// copy failed).
bool copyWorkFile(const std::string& from, const std::string& to,
                  const std::string& confirmationFile = std::string());
