// A kelvix that takes its time: it sleeps (SLOW_KELVIX_MS milliseconds, 2000 when not
// set), then becomes the real kelvix with the same standard input and output. Placed
// beside a copy of clusterlab, it keeps a round trip running long enough for a second
// viewer of the same folder to try its own.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int, char** argv)
{
    const char* ms = std::getenv("SLOW_KELVIX_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms != nullptr ? std::atoi(ms) : 2000));
    argv[0] = const_cast<char*>(REAL_KELVIX);
    ::execv(REAL_KELVIX, argv);
    std::perror(REAL_KELVIX);
    return 127;
}
