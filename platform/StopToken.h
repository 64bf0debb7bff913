#pragma once
// The stop token of a long command (clustertool relax, relax --converge, search): Ctrl-C,
// a plain kill or a closed terminal asks the command to stop. The work under way looks
// at the token between its steps, ends cleanly (no half-written file, no work folder
// left) and starts nothing more; a second such signal ends the process at once.

#include <cstdio>

namespace platform {

// From now on SIGINT, SIGTERM and SIGHUP only set the token (the first of them is kept),
// interrupted system calls are resumed; a second one ends the process at once by the
// default action of that signal.
void catchStopSignals();

// Whether a stop signal came.
bool stopRequested();

// The signal that asked to stop, 0 while none did.
int stopSignal();

// Ends the process by the stop signal, as it would have ended without catchStopSignals
// (so a shell or a job array sees "killed by SIGTERM"); returns when no stop signal came.
void endByStopSignal();

// Whether the stream is a terminal.
bool isTerminal(std::FILE* stream);

// The width in columns of the terminal the stream writes to; 0 when it is no terminal
// or does not say (a line that fits leaves the cursor on it, so a "\r" redraws it).
int terminalColumns(std::FILE* stream);

}  // namespace platform
