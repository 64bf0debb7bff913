#include "platform/Platform.h"
#include "platform/Internal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <limits>

namespace platform {

bool& consoleLineRestPending()
{
    static bool pending = false;
    return pending;
}

void waitForKey()
{
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    // Without a terminal there is nobody to press a key: piped or redirected input must
    // not make the program hang (or eat the next answer).
    if (!::isatty(STDIN_FILENO)) return;
    // A program running in the background would be stopped by the terminal as soon as
    // it changed the terminal's mode; it cannot get a key press anyway.
    if (::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) return;

    termios saved;
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;

    char key;
    ssize_t got;
    do {
        got = ::read(STDIN_FILENO, &key, 1);
    } while (got < 0 && errno == EINTR);

    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

std::optional<int> readInt(bool* notNumber)
{
    if (notNumber != nullptr) *notNumber = false;
    std::cout.flush();
    std::string token;
    consoleLineRestPending() = false;
    if (!(std::cin >> token)) return std::nullopt;

    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(token.c_str(), &end, 10);
    const bool whole = end != token.c_str() && *end == '\0';
    if (whole && errno == 0 && value >= INT_MIN && value <= INT_MAX) {
        consoleLineRestPending() = true;
        return static_cast<int>(value);
    }

    // Not an integer: drop the rest of the line so the next question starts afresh.
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (notNumber != nullptr) *notNumber = true;
    return std::nullopt;
}

void sleepMilliseconds(int milliseconds)
{
    if (milliseconds <= 0) return;
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
