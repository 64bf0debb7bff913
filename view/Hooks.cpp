#include "view/Hooks.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/Platform.h"

namespace view {

// The defaults work with no window: a redraw request and the idle switch do nothing,
// quitting flushes the console and ends the process, the file dialog and the pause are
// the platform's.
static ViewerHooks makeDefaultHooks()
{
    ViewerHooks h;
    h.requestRedisplay = [] {};
    h.quitProgram = [](int status) {
        std::cout.flush();
        std::fflush(stdout);
        std::exit(status);
    };
    h.chooseFile = [](const char* filter) { return platform::openFileDialog(filter); };
    h.pause = [](int milliseconds) { platform::sleepMilliseconds(milliseconds); };
    h.setIdleActive = [](bool) {};
    h.writeFramePng = [](const std::string&, std::string* why) {
        *why = "no window to take the picture from";
        return false;
    };
    return h;
}

ViewerHooks& hooks()
{
    static ViewerHooks h = makeDefaultHooks();
    return h;
}

}  // namespace view
