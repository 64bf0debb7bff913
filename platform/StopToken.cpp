#include "platform/StopToken.h"

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

volatile std::sig_atomic_t firstSignal = 0;

extern "C" void onStopSignal(int sig)
{
    if (firstSignal != 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    firstSignal = sig;
}

}  // namespace

void catchStopSignals()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // Resumed system calls: a write or a wait under way is not cut short by the signal;
    // the loops look at the token between their steps.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

bool stopRequested() { return firstSignal != 0; }

bool StopToken::stopRequested() const { return requested_.load() || (followsSignals_ && firstSignal != 0); }

const StopToken& programStopToken()
{
    static const StopToken token(true);
    return token;
}

int stopSignal() { return firstSignal; }

void endByStopSignal()
{
    const int sig = firstSignal;
    if (sig == 0) return;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

int terminalColumns(std::FILE* stream)
{
    struct winsize size;
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

}  // namespace platform
