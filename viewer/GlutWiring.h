#pragma once
// The toolkit wiring of the viewer: the one viewer file that talks to GLUT and GL. It
// splits the command line, creates the window, the menus and the callbacks, and points
// the command hooks (redraw, quit, idle, pick matrices) at the toolkit.

#include <string>
#include <vector>

#include "view/ViewState.h"

namespace viewer {

// The command line split into the toolkit's own options and the cluster file to open at
// start-up. The toolkit's options are those GLUT understands itself ("-display NAME",
// "-geometry WxH+X+Y", "-direct", "-indirect", "-iconic", "-gldebug", "-sync").
struct CommandLine {
    std::vector<std::string> toolkitArgs;   // argv[0] first, then the toolkit's options
    std::string clusterFile;                // empty: ask with the file-open dialog
    bool showUsage = false;                 // -h / --help
    bool fit = false;                       // --fit: fit the cluster to the window at start
    std::string error;                      // not empty: the line that explains the misuse
};

CommandLine splitCommandLine(int argc, const char* const* argv);
const char* usageLine();

// Window set-up in start-up order. Each step relies on the previous one.
void initToolkitAndWindow(const CommandLine& cl, view::ViewState& v);   // glutInit ... window
void installToolkitHooks(view::ViewState& v);   // redraw, quit, idle switch, pick matrices
void buildMenus();
void installCallbacks();
void setUpGraphicsState();   // the drawing toolkit (the window one) and the start-up state
[[noreturn]] void runEventLoop();

// Callbacks of this file (the others live with the commands and the renderer).
void onReshape(int width, int height);
void onMouse(int button, int state, int x, int y);

}  // namespace viewer
