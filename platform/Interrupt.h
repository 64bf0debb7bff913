#pragma once
// Stopping a long command cleanly on Ctrl-C (or a plain kill), and telling a terminal
// from a file or pipe, for the progress lines of clustertool.

#include <cstdio>

namespace platform {

// From now on an interrupt (SIGINT) or termination request (SIGTERM, SIGHUP) only sets
// a flag that interrupted() reports; a second interrupt ends the process at once.
void catchInterrupts();
bool interrupted();

// Whether the stream is a terminal.
bool isTerminal(std::FILE* stream);

}  // namespace platform
