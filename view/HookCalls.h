#pragma once
// Calls into the toolkit and desktop hooks that still work when a hook was never
// installed: a command must not fail because a test or a start-up path left one empty.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/Platform.h"
#include "view/Hooks.h"

namespace view {

inline void callRedisplay()
{
    if (hooks().requestRedisplay) hooks().requestRedisplay();
}

// Ends the process (the installed hook destroys the window first). A test hook may
// record the request and return; the caller then does nothing more for that key.
inline void callQuit(int status)
{
    std::fflush(stdout);
    if (hooks().quitProgram) {
        hooks().quitProgram(status);
        return;
    }
    std::exit(status);
}

inline std::optional<std::string> callChooseFile(const char* filter)
{
    if (hooks().chooseFile) return hooks().chooseFile(filter);
    return platform::openFileDialog(filter);
}

inline void callPause(int milliseconds)
{
    if (hooks().pause) hooks().pause(milliseconds);
    else platform::sleepMilliseconds(milliseconds);
}

inline bool callWriteFramePng(const std::string& path, std::string* why)
{
    if (hooks().writeFramePng) return hooks().writeFramePng(path, why);
    *why = "no window to take the picture from";
    return false;
}

inline void callStartTimer(int milliseconds, std::function<void()> tick)
{
    if (hooks().startTimer) hooks().startTimer(milliseconds, std::move(tick));
}

inline void callSetIdleActive(bool active)
{
    if (hooks().setIdleActive) hooks().setIdleActive(active);
}

}  // namespace view
