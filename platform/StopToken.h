#pragma once
// The stop token of a long command (clustertool relax, relax --converge, search): Ctrl-C,
// a plain kill or a closed terminal asks the command to stop. The work under way looks
// at the token between its steps, ends cleanly (no half-written file, no work folder
// left) and starts nothing more; a second such signal ends the process at once.

#include <atomic>
#include <cstdio>

namespace platform {

// A request to stop that the caller hands to long work: the work looks at it between its
// steps. Each search or relaxation may get a token of its own, so two of them in one
// process stop independently; the program's token (programStopToken) is the one the
// stop signals set.
class StopToken {
public:
    StopToken() = default;
    StopToken(const StopToken&) = delete;
    StopToken& operator=(const StopToken&) = delete;

    void requestStop() { requested_.store(true); }
    // Whether a stop was asked for: by requestStop, or for the program's token by a stop
    // signal.
    bool stopRequested() const;
    // Whether this is the program's token.
    bool isProgramToken() const { return followsSignals_; }

private:
    friend const StopToken& programStopToken();
    explicit StopToken(bool followsSignals) : followsSignals_(followsSignals) {}
    std::atomic<bool> requested_{false};
    const bool followsSignals_ = false;
};

// The token that SIGINT, SIGTERM and SIGHUP set once catchStopSignals was called; the
// default of every long command.
const StopToken& programStopToken();

// From now on SIGINT, SIGTERM and SIGHUP only set the token (the first of them is kept),
// interrupted system calls are resumed; a second one ends the process at once by the
// default action of that signal.
void catchStopSignals();

// Whether a stop signal came (the program's token).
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
