#include "viewer/GlutWiring.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include "render/PngFrame.h"
#include "view/Hooks.h"
#include "viewer/Picking.h"
#include "render/Scene.h"
#include "render/WindowToolkit.h"
#include "viewer/Commands.h"
#include "viewer/PointerCommands.h"

namespace viewer {

using view::view;

using render::applyStartUpGraphicsState;
using render::applyWindowProjection;
using render::displayScene;
using render::PickMatrices;
using render::pickMatricesSource;
using render::saveFrameAsPng;
using render::useDrawingToolkit;
using render::windowToolkit;

using view::hooks;
using view::ViewerHooks;
using view::ViewState;

// ---- command line ------------------------------------------------------------------------

namespace {

bool isToolkitOptionWithValue(const std::string& a) { return a == "-display" || a == "-geometry"; }

bool isToolkitFlag(const std::string& a) {
    return a == "-direct" || a == "-indirect" || a == "-iconic" || a == "-gldebug" || a == "-sync";
}

}  // namespace

const char* usageLine() {
    return "usage: clusterlab [-display DISPLAY] [-geometry WxH+X+Y] [--fit] [CLUSTER-FILE]";
}

// The toolkit's options and their values go to glutInit at window set-up; the one other
// argument is the cluster file. "--" ends the options, so a file named "-x" can be given.
CommandLine splitCommandLine(int argc, const char* const* argv) {
    CommandLine cl;
    cl.toolkitArgs.push_back(argc > 0 && argv[0] ? argv[0] : "clusterlab");
    bool optionsEnded = false;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (a == "-h" || a == "--help")) {
            cl.showUsage = true;
        } else if (!optionsEnded && a == "--fit") {
            cl.fit = true;
        } else if (!optionsEnded && isToolkitOptionWithValue(a)) {
            if (i + 1 >= argc) {
                cl.error = "clusterlab: option " + a + " needs a value";
                return cl;
            }
            cl.toolkitArgs.push_back(a);
            cl.toolkitArgs.push_back(argv[++i]);
        } else if (!optionsEnded && isToolkitFlag(a)) {
            cl.toolkitArgs.push_back(a);
        } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            cl.error = "clusterlab: unknown option " + a;
            return cl;
        } else {
            if (++files > 1) {
                cl.error = "clusterlab: only one cluster file can be opened at start-up";
                return cl;
            }
            cl.clusterFile = a;
        }
    }
    return cl;
}

// ---- toolkit set-up ------------------------------------------------------------------------

namespace {

// The toolkit's fatal errors (no display, no visual, a window or menu it cannot create)
// end the process with status 1 after one line on standard error.
void toolkitFatalError(const char* fmt, va_list ap) {
    std::fflush(stdout);
    std::fputs("freeglut (clusterlab): ", stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    std::exit(1);
}

void keyboardCallback(unsigned char key, int x, int y) { onKey(key, x, y); }
void specialCallback(int key, int, int) { onSpecialKey(key, (glutGetModifiers() & GLUT_ACTIVE_SHIFT) != 0); }
void displayCallback() { displayScene(view); }
void motionCallback(int x, int y) { pointerMotion(view, x, y); }

// The toolkit reports the wheel as buttons 3 (up) and 4 (down), each step as a press
// and a release.
PointerButton pointerButtonOf(int button) {
    switch (button) {
    case GLUT_LEFT_BUTTON: return PointerButton::left;
    case GLUT_MIDDLE_BUTTON: return PointerButton::middle;
    case GLUT_RIGHT_BUTTON: return PointerButton::right;
    case 3: return PointerButton::wheelUp;
    case 4: return PointerButton::wheelDown;
    default: return PointerButton::other;
    }
}

// The ticks of the timers started through the startTimer hook, by the number the toolkit
// hands back to timerCallback.
std::map<int, std::function<void()>>& pendingTimers()
{
    static std::map<int, std::function<void()>> timers;
    return timers;
}

void timerCallback(int id)
{
    auto& timers = pendingTimers();
    const auto it = timers.find(id);
    if (it == timers.end()) return;
    const std::function<void()> tick = std::move(it->second);
    timers.erase(it);
    tick();
}

constexpr unsigned kDisplayMode = GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH;
static_assert(kDisplayMode == 18, "double-buffered RGBA with a depth buffer");

}  // namespace

void initToolkitAndWindow(const CommandLine& cl, ViewState& v) {
    // glutInit may reorder and shorten the argument vector it is given; it gets a copy.
    std::vector<std::string> args = cl.toolkitArgs;
    std::vector<char*> argvCopy;
    for (std::string& a : args) argvCopy.push_back(a.data());
    argvCopy.push_back(nullptr);
    int argcCopy = static_cast<int>(args.size());

    glutInitErrorFunc(toolkitFatalError);
    glutInit(&argcCopy, argvCopy.data());
    glutInitDisplayMode(kDisplayMode);
    glutInitWindowSize(600, 600);
    v.windowId = glutCreateWindow("Particles System");
}

void installToolkitHooks(ViewState& v) {
    ViewerHooks& h = hooks();
    h.requestRedisplay = [] { glutPostRedisplay(); };
    h.quitProgram = [&v](int status) {
        glutDestroyWindow(v.windowId);
        std::fflush(stdout);
        std::exit(status);
    };
    h.startTimer = [](int milliseconds, std::function<void()> tick) {
        static int next = 0;
        pendingTimers()[next] = std::move(tick);
        glutTimerFunc(static_cast<unsigned>(milliseconds), timerCallback, next++);
    };
    // Playback installs the idle callback only while it runs, so an idle viewer sleeps.
    h.setIdleActive = [](bool active) { glutIdleFunc(active ? onIdle : nullptr); };
    // Menu callbacks come after the toolkit has drawn its menu window: draw in the main one.
    h.writeFramePng = [&v](const std::string& path, std::string* why) {
        glutSetWindow(v.windowId);
        return saveFrameAsPng(v, path, why);
    };
    // Read at pick time: outside the display pass the model-view matrix is the identity
    // left by the reshape callback, the frame the recorded eye positions are in.
    pickMatricesSource() = [] {
        PickMatrices m;
        glGetIntegerv(GL_VIEWPORT, m.viewport);
        glGetDoublev(GL_MODELVIEW_MATRIX, m.modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
        return m;
    };
}

void buildMenus() {
    static const char* const kColours[5] = {"Red", "White", "Yellow", "Green", "Blue"};
    int submenus[4];
    for (int s = 0; s < 4; ++s) {
        submenus[s] = glutCreateMenu(onMenu);
        for (int c = 0; c < 5; ++c) {
            std::string label = kColours[c];
            if (s > 0) label += std::to_string(s);
            glutAddMenuEntry(label.c_str(), 10 * (s + 1) + c + 1);
        }
    }

    static const char* const kEntries[10] = {
        "q quit",   "o  open file", "u  optimization", ", +trG_X", "; -trG_X",
        ". +trG_Y", ": -trG_Y",     "- +trG_Z",        "_ -trG_Z", "0 chng Menu"};
    glutCreateMenu(onMenu);
    for (int e = 0; e < 10; ++e) glutAddMenuEntry(kEntries[e], e);
    for (int s = 0; s < 4; ++s) {
        const std::string label = "Menu " + std::to_string(s);
        glutAddSubMenu(label.c_str(), submenus[s]);
    }
    glutAddMenuEntry("Fit to window", kMenuFitToWindow);
    glutAddMenuEntry("Shaded spheres", kMenuShadedSpheres);
    glutAddMenuEntry("Save picture (PNG)", kSavePictureEntry);
    glutAddMenuEntry("Export XYZ", kMenuExportXyz);
    glutAddMenuEntry("Previous frame  [", kMenuPreviousFrame);
    glutAddMenuEntry("Next frame  ]", kMenuNextFrame);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}

void installCallbacks() {
    glutKeyboardFunc(keyboardCallback);
    glutIdleFunc(nullptr);
    glutSpecialFunc(specialCallback);
    glutMouseFunc(onMouse);
    glutReshapeFunc(onReshape);
    glutDisplayFunc(displayCallback);
    glutMotionFunc(motionCallback);   // drags of the pointer (an addition after the six)
}

void setUpGraphicsState() {
    useDrawingToolkit(windowToolkit());
    applyStartUpGraphicsState();
}

void runEventLoop() {
    glutMainLoop();
    // The loop returns only when the toolkit was told to go on after the last window
    // closed; the program has nothing left to do then.
    std::fflush(stdout);
    std::exit(0);
}

// ---- callbacks -------------------------------------------------------------------------------

void onReshape(int width, int height) {
    applyWindowProjection(width, height);
    windowResized(view, width, height);
}

// Drags and the wheel (the right button opens the menu, which the toolkit handles
// itself). Picking stays with the keys at the pointer.
void onMouse(int button, int state, int x, int y) {
    pointerButton(view, pointerButtonOf(button), state == GLUT_DOWN,
                  (glutGetModifiers() & GLUT_ACTIVE_SHIFT) != 0, x, y);
}

}  // namespace viewer
