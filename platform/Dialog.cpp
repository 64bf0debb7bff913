#include "platform/Platform.h"
#include "platform/Internal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace platform {

namespace {

// The line as typed, without its line end (a carriage return before it included):
// blanks at either end belong to the name.
std::string withoutLineEnd(std::string line)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Runs zenity's file chooser and reads the chosen path from its standard output.
// `started` tells whether zenity ran at all, so the caller can fall back to the console.
std::optional<std::string> zenityDialog(const std::string& zenity, const char* filter, bool& started)
{
    started = false;
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;

    std::vector<std::string> args{"--file-selection", "--title=Abrir archivo"};
    if (filter != nullptr && *filter != '\0') args.push_back(std::string("--file-filter=") + filter);
    const pid_t pid = spawnProgram(zenity, args, -1, fds[1], {fds[0], fds[1]});
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    started = true;

    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fds[0]);

    // Exit status 0 is a confirmed choice; 1 is Cancel or the window closed.
    if (waitForChild(pid) != 0) return std::nullopt;
    std::string::size_type end = out.find('\n');
    if (end != std::string::npos) out.erase(end);
    if (out.empty()) return std::nullopt;
    return out;
}

// Asks for a path on the console. A name that does not exist is asked for again (the
// reader would otherwise end the program); an empty line or the end of input cancels.
std::optional<std::string> consoleDialog(const char* filter)
{
    std::string line;
    if (consoleLineRestPending()) {
        // The answer to an earlier number question ended that line; its rest is not
        // the answer to this one.
        consoleLineRestPending() = false;
        if (!std::getline(std::cin, line)) return std::nullopt;
    }
    for (;;) {
        std::cout << "\nNombre del archivo";
        if (filter != nullptr && *filter != '\0') std::cout << " (" << filter << ")";
        std::cout << ", linea vacia para cancelar: " << std::flush;
        if (!std::getline(std::cin, line)) return std::nullopt;
        const std::string name = withoutLineEnd(line);
        if (name.empty()) return std::nullopt;
        const std::string found = findFileCaseInsensitive(name);
        if (::access(found.c_str(), R_OK) == 0) return found;
        std::cout << "No existe el archivo: " << name << std::endl;
    }
}

}  // namespace

std::optional<std::string> openFileDialog(const char* filter)
{
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
        const std::string zenity = findOnPath("zenity");
        if (!zenity.empty()) {
            bool started = false;
            std::optional<std::string> chosen = zenityDialog(zenity, filter, started);
            if (started) return chosen;
        }
    }
    return consoleDialog(filter);
}

}  // namespace platform
