#pragma once
// End-to-end harness: a private Xvfb server, the real clusterlab program in a working
// folder of its own, keys and pointer moves sent with xdotool, the console read from the
// file the viewer's standard output goes to, and the window's pixels read back with xwd.
// Every program is started directly (fork and exec, no shell). The waits are bounded so a
// viewer that dies or hangs fails the test instead of stopping the run.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Positions.h"

namespace gui {

// ---- files ---------------------------------------------------------------------------------
std::string readFile(const std::string& path);
// The particles of a cluster file (header of three numbers, then N lines).
Positions particles(const std::string& file);
void writeFile(const std::string& path, const std::string& text);
int countOf(const std::string& text, const std::string& needle);
std::string testDataDir();          // tests/data/gui
std::string binDir();               // build/bin
// The running test's own empty folder.
std::string testFolder();
// "TabPot.dat" with 1613 lines, 0 everywhere except the given entries.
void writeBestEnergyTable(const std::string& path,
                          const std::vector<std::pair<int, double>>& entries = {});
// Entry n of a best-energy table file, nothing when the file has no such line.
std::optional<double> bestEnergyEntry(const std::string& path, int n);

// ---- processes -------------------------------------------------------------------------------
struct SpawnOptions {
    std::string workDir;                 // empty: the current folder
    std::vector<std::string> env;        // NAME=value added to the environment
    int stdinFd = -1;                    // -1: /dev/null
    std::string stdoutPath;              // empty: /dev/null
    std::string stderrPath;              // empty: /dev/null
    int extraFd = -1;                    // >= 0: becomes the child's descriptor 3
};

pid_t spawn(const std::vector<std::string>& argv, const SpawnOptions& o);
// Exit status (or 128 + signal) once the process ended; nothing while it still runs
// after waitMs milliseconds.
std::optional<int> waitExit(pid_t pid, int waitMs);
void killAndReap(pid_t pid);

// Runs a tool to its end and returns its exit status; its standard output goes to *out.
int runTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            std::string* out = nullptr);

// ---- pictures ----------------------------------------------------------------------------------
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const;
    int count(const std::function<bool(Rgb)>& pred) const;
    // Mean position of the pixels that satisfy pred (x, y); (-1, -1) when there are none.
    std::pair<double, double> centroid(const std::function<bool(Rgb)>& pred) const;
    bool empty() const { return width == 0; }
};

// Colour classes of the drawing, with room for the rounding of the rasteriser.
bool isWhite(Rgb c);
bool isRed(Rgb c);
bool isGreen(Rgb c);
bool isBondGrey(Rgb c);     // the bond colour (0.2, 0.2, 0.2)
bool isBoxBlue(Rgb c);      // the lattice-box colour (0, 0.63, 0.95)
bool isNotWhite(Rgb c);

// The bounding box of the pixels that differ between two captures of the same size.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
    bool operator==(const Box& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};
Box changedBox(const Image& a, const Image& b);

// The right-button menu, open on the screen: its box in screen pixels and the height of
// one entry's row. Not found: x1 < 0.
struct MenuBox {
    Box box;
    double row = 0;
    double top = 0;     // where the first row starts
    bool found() const { return box.x1 >= 0; }
    int rowCentreY(int k) const { return static_cast<int>(top + (k + 0.5) * row); }
};

// ---- the X server ----------------------------------------------------------------------------------
class XServer {
public:
    XServer();                            // starts Xvfb on a free display (-displayfd)
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool ok() const { return display_ >= 0; }
    std::string display() const { return ":" + std::to_string(display_); }
    std::string envEntry() const { return "DISPLAY=" + display(); }

private:
    pid_t pid_ = -1;
    int display_ = -1;
};

// ---- the viewer ------------------------------------------------------------------------------------
class Viewer {
public:
    // consoleName names the files the viewer's output goes to (name.out, name.err), so
    // two viewers can share one working folder.
    Viewer(const XServer& x, std::string workDir, std::string consoleName = "console");
    ~Viewer();                            // ends a viewer that is still running
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // Starts clusterlab with these arguments in the working folder and waits until its
    // window is shown and its first frame is drawn. False (with a reason) otherwise.
    bool start(const std::vector<std::string>& args, std::string* why);

    const std::string& workDir() const { return workDir_; }
    std::string console() const;          // all the viewer printed so far
    std::string errors() const;           // its standard error
    int reports() const;                  // status reports printed so far
    bool running();

    // Writes a line to the viewer's standard input (answers to its console prompts).
    void typeLine(const std::string& line);

    // A key sent to the window, then waits for the status report that ends its handling.
    // False when no new report came (the viewer died or hangs).
    bool key(const std::string& keysym);
    // The same for a key pressed with the pointer at window pixel (x, y).
    bool keyAt(const std::string& keysym, int x, int y);
    // Waits until the console holds `needle` at least `times` times.
    bool waitFor(const std::string& needle, int times = 1, int waitMs = 60000);

    Image capture() const;                // the window's pixels
    Image captureRoot() const;            // the whole screen (to find pop-up menus)
    // Captures until pred holds for the frame (the redraw follows the key's report
    // asynchronously); returns the last frame, which the caller asserts on.
    Image frameWhere(const std::function<bool(const Image&)>& pred, int tries = 60) const;

    // Pointer and buttons through the XTEST extension, window or screen coordinates.
    // Each input helper fails the running test when its xdotool call fails, and then
    // returns false.
    bool moveTo(int x, int y) const;
    bool moveToScreen(int x, int y) const;
    bool buttonDown(int button) const;
    bool buttonUp(int button) const;
    bool resize(int width, int height) const;   // the window's size, as a window manager would
    // A drag with a button from one window pixel to another in `steps` motions, with a
    // key (for example "shift") held down throughout when one is named.
    void drag(int button, int x0, int y0, int x1, int y1, int steps, const std::string& holdKey = "") const;
    // One click of a button (4 and 5 are the wheel's up and down) at the pointer.
    void click(int button) const;

    // Opens the right-button menu with the pointer at window pixel (x, y) and leaves it
    // open with the button held. The toolkit draws a menu wrongly the first time it shows
    // it under Xvfb (the top rows cut off, submenus black), so the menu is opened and
    // closed once before, when that has not happened yet. The row height is read from
    // the highlight of the first entry. x must leave room for a click 20 pixels to the
    // left of the menu.
    MenuBox openMenu(int x, int y);
    // Chooses entry k (0 the first) of the open menu: moves there and releases.
    void chooseMenuRow(const MenuBox& m, int k) const;

    // Key q: the exit status of the program (nothing when it did not end).
    std::optional<int> quit();
    std::optional<int> waitForExit(int waitMs);

    const std::string& window() const { return window_; }

private:
    std::vector<std::string> env() const;
    bool xdotool(const std::vector<std::string>& args) const;

    const XServer& x_;
    std::string workDir_;
    std::string consoleName_;
    pid_t pid_ = -1;
    int stdinWrite_ = -1;
    std::string window_;
    std::optional<int> status_;
    bool menuShown_ = false;
};

}  // namespace gui
