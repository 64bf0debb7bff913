#include <cstdio>

#include "viewer/Commands.h"
#include "viewer/EditCommands.h"
#include "view/HookCalls.h"
#include "viewer/PointerCommands.h"
#include "workflows/Workflows.h"

namespace viewer {

using view::view;

using render::fitToWindow;

using view::callQuit;
using view::callRedisplay;
using view::ViewState;

namespace {

// The keys that the main menu entries 0..9 send; each entry behaves exactly like its key.
constexpr char kMenuKeys[] = "qou,;.:-_0";

// Camera settings are single precision; the step is taken in double and stored back.
void addTo(float& value, double delta) { value = static_cast<float>(static_cast<double>(value) + delta); }
void scaleBy(float& value, double factor) { value = static_cast<float>(static_cast<double>(value) * factor); }

// The keys that mean the same in every edit mode. Returns false for any other key.
bool globalKey(ViewState& v, int key)
{
    switch (key) {
    case ',': addTo(v.transX, 1.0); return true;
    case ';': addTo(v.transX, -1.0); return true;
    case '.': addTo(v.transY, 1.0); return true;
    case ':': addTo(v.transY, -1.0); return true;
    case '-': addTo(v.transZ, 1.0); return true;
    case '_': addTo(v.transZ, -1.0); return true;
    case '0': v.Menu = (v.Menu + 1) % 4; return true;
    case 'u':
    case 'U':
        // Without a cluster the key goes on like any other key.
        if (!v.currentCluster) return false;
        workflows::optimiseCurrentCluster(v);
        return true;
    case 's': scaleBy(v.sceneScale, 1.125); return true;
    case 'S': scaleBy(v.sceneScale, 0.8888888888888888); return true;   // 8/9 undoes s
    // The frames of a file of several (no edit mode uses these keys; without frames they
    // go on to the edit mode's table, which does nothing with them).
    case kPreviousFrameKey: return stepFrame(v, -1);
    case kNextFrameKey: return stepFrame(v, +1);
    default: return false;
    }
}

void editModeKey(ViewState& v, int key, int x, int y)
{
    switch (v.Menu) {
    case 0: table0(v, key, x, y); break;
    case 1: table1(v, key, x, y); break;
    case 2: table2(v, key, x, y); break;
    default: table3(v, key, x, y); break;
    }
}

}  // namespace

void onKey(int key, int x, int y)
{
    const int k = key & 0xFF;
    std::printf("\n===>>> key=%c <======\n", k);
    std::fflush(stdout);
    if (k == 'q' || k == 'Q' || k == 27) {
        callQuit(0);
        return;
    }
    if (!globalKey(view, k)) editModeKey(view, k, x, y);
    callRedisplay();
    printStatus(view);
}

void onSpecialKey(int key, bool shift)
{
    // The toolkit reports Shift, Ctrl, Alt and Super pressed alone as special keys, and
    // Num Lock too: they are not commands, so they neither redraw nor print a report.
    if ((key >= 112 && key <= 119) || key == 109) return;
    const float step = shift ? kShiftArrowDegrees : view.rotStep;
    switch (key) {
    case 100: turnDown(view.rotY, step); break;   // left arrow
    case 101: turnDown(view.rotX, step); break;   // up arrow
    case 102: turnUp(view.rotY, step); break;     // right arrow
    case 103: turnUp(view.rotX, step); break;     // down arrow
    default: break;
    }
    callRedisplay();
    printStatus(view);
}

void onMenu(int value)
{
    if (value >= 0 && value <= 9) {
        onKey(kMenuKeys[value], 0, 0);
        return;
    }
    switch (value) {
    case kMenuFitToWindow:
        fitToWindow(view, view.windowWidth, view.windowHeight);
        break;
    case kMenuShadedSpheres:
        toggleShadedSpheres(view);
        break;
    case kSavePictureEntry:
        savePicture();     // prints the name it wrote
        return;
    case kMenuExportXyz:
        exportXyz(view);   // prints the name it wrote
        return;
    case kMenuPreviousFrame:
    case kMenuNextFrame:
        if (!stepFrame(view, value == kMenuNextFrame ? 1 : -1)) return;
        break;
    default:
        view.chosenColour = value;   // colour submenus: remembered, nothing else uses it
        return;
    }
    callRedisplay();
    printStatus(view);
}

}  // namespace viewer
