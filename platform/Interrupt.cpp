#include "platform/Interrupt.h"

#include <csignal>
#include <unistd.h>

namespace platform {

namespace {

volatile std::sig_atomic_t interruptCount = 0;

extern "C" void onInterrupt(int sig)
{
    if (interruptCount++ > 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

}  // namespace

void catchInterrupts()
{
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;   // no SA_RESTART: a waiting lock call returns and sees the flag
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

bool interrupted() { return interruptCount > 0; }

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

}  // namespace platform
