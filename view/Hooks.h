#pragma once
// The few things a command needs from the window toolkit and the desktop, behind
// replaceable functions, so tests drive the commands with no window. The toolkit
// wiring installs the real ones at start-up; the defaults work without a window.

#include <functional>
#include <optional>
#include <string>

namespace view {

struct ViewerHooks {
    std::function<void()> requestRedisplay;          // default: nothing
    std::function<void(int status)> quitProgram;     // default: flush and exit(status)
    // The file-open dialog; filter is nullptr or a pattern such as "LJ*.*".
    // Returns the chosen path, or nothing on cancel. Default: platform dialog.
    std::function<std::optional<std::string>(const char* filter)> chooseFile;
    std::function<void(int milliseconds)> pause;     // default: blocking sleep
    // Installs (true) or removes (false) the idle callback that drives playback, so an
    // idle viewer sleeps in the toolkit's loop. Default: nothing.
    std::function<void(bool active)> setIdleActive;
    // Writes the window's current frame to a PNG file of that name; false, with the
    // reason, when it cannot. Default: false (there is no window).
    std::function<bool(const std::string& path, std::string* why)> writeFramePng;
    // Calls tick once, about `milliseconds` from now, from the toolkit's loop (a timer,
    // so the loop sleeps in between). Default: never (there is no loop).
    std::function<void(int milliseconds, std::function<void()> tick)> startTimer;
};

ViewerHooks& hooks();

}  // namespace view
