#pragma once
// A stop token passed in to long work (a search, a relaxation): the work looks at it
// between its steps and ends cleanly, every record it made kept. Copies share one state,
// so a caller keeps one copy and hands the other to the work. A default-constructed token
// is the caller's own; programStopToken() is the one that Ctrl-C, a plain kill or a
// closed terminal sets once the program catches the stop signals.

#include <memory>

namespace clusterlab {

class StopToken {
public:
    StopToken();
    void requestStop();
    bool stopRequested() const;

    struct State;
    const State& state() const { return *state_; }

private:
    explicit StopToken(std::shared_ptr<State> s) : state_(std::move(s)) {}
    friend StopToken programStopToken();

    std::shared_ptr<State> state_;
};

// The program's token, set by the stop signals (SIGINT, SIGTERM, SIGHUP) once the program
// catches them (as clustertool does, and search() does when given this token).
StopToken programStopToken();

// The stop signal that set the program's token, 0 while none did.
int stopSignal();
// Ends the process by that stop signal, as it would have ended had the program not caught
// it (so a shell or a job array sees "killed by SIGTERM"); returns when no signal came.
void endByStopSignal();

}  // namespace clusterlab
