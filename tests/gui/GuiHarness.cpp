/*
 * Drives a real viewer window from a test: it starts programs as child processes, sends input
 * through xdotool and judges the outcome from console text and screen pictures. XServer runs Xvfb
 * and Viewer runs the program under test, both through spawn and killAndReap, while runTool runs
 * short helper programs to their end. Viewer::start must have returned true before input or
 * captures mean anything, since both rely on the window id it finds. Keys are confirmed by
 * counting status reports in the console file, pictures by capturing again until a condition
 * holds. The viewer's exit status is kept once collected, because a child process can be reaped
 * only once.
 */
#include "GuiHarness.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>


#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace gui {

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Milliseconds since the first call; only used to bound waits, never asserted on.
long long nowMs() {
    using namespace std::chrono;
    // Fixed at the first call, so the values are only good for differences. The steady clock does
    // not jump when the system time is set, which would stretch or cut a wait.
    static const steady_clock::time_point start = steady_clock::now();
    return duration_cast<milliseconds>(steady_clock::now() - start).count();
}

// An empty path stands for /dev/null. Close-on-exec keeps this descriptor itself out of the
// started program; the copies that dup2 makes in spawn do not inherit the flag and stay open
// there. The mode 0644 matters only when the flags include O_CREAT.
int openForChild(const std::string& path, int flags) {
    return ::open(path.empty() ? "/dev/null" : path.c_str(), flags | O_CLOEXEC, 0644);
}

}  // namespace

// ---- files --------------------------------------------------------------------------------------

std::string readFile(const std::string& path) { return testsupport::readText(path); }

void writeFile(const std::string& path, const std::string& text) { testsupport::writeText(path, text); }

// Counts occurrences that do not overlap: "aa" is found twice in "aaaa". The needle must hold at
// least one character, because the search moves on by its length.
int countOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + needle.size())) ++n;
    return n;
}

// The environment of the test run names the folders; the build's own paths serve when
// the test program is started by hand.
std::string testDataDir() {
    // A variable that is set but empty counts as not set.
    const char* d = std::getenv("CLUSTERLAB_TEST_DATA");
    return std::string(d && *d ? d : CLUSTERLAB_TEST_DATA_DIR) + "/gui";
}

std::string binDir() {
    const char* d = std::getenv("CLUSTERLAB_BIN");
    return d && *d ? d : CLUSTERLAB_BIN_DIR;
}

// Every test case starts in an empty folder of its own (the test support library sees
// to it); the viewer works there too.
Positions particles(const std::string& file) {
    // The header's first number counts coordinates, not particles: 39 means 13 particles. An
    // unreadable header gives no particles, and a body that ends early or holds a bad number gives
    // those read up to that point.
    std::istringstream in(readFile(file));
    int n3 = 0;
    double range = 0;
    int flag = 0;
    Positions p;
    if (!(in >> n3 >> range >> flag)) return p;
    for (int i = 0; i < n3 / 3; ++i) {
        Point3 q;
        if (!(in >> q.x >> q.y >> q.z)) break;
        p.push_back(q);
    }
    return p;
}

// The path is absolute, so names built from it still hold in a child that has changed its folder.
std::string testFolder() { return fs::current_path().string(); }

void writeBestEnergyTable(const std::string& path, const std::vector<std::pair<int, double>>& entries) {
    testsupport::writeBestEnergyTable(path, entries);
}

// The row is found by its position, counted from 0: n = 13 reads the fourteenth line. The index
// written in the line is read only to get past it and is not compared with n. A line without two
// numbers, or a file with too few lines, gives no value.
std::optional<double> bestEnergyEntry(const std::string& path, int n) {
    std::istringstream in(readFile(path));
    std::string line;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i != n) continue;
        std::istringstream l(line);
        int index = 0;
        double value = 0;
        if (l >> index >> value) return value;
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- processes --------------------------------------------------------------------------------------

pid_t spawn(const std::vector<std::string>& argv, const SpawnOptions& o) {
    // Everything the child needs is prepared before the fork.
    std::vector<char*> args;
    // execvp wants pointers to non-const characters. They point into the caller's strings, which
    // must stay unchanged until the fork has copied them.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Stays -1 when the caller brings its own stdin, so that the parent later closes only what was
    // opened here.
    const int in = o.stdinFd >= 0 ? -1 : openForChild("", O_RDONLY);
    const int out = openForChild(o.stdoutPath, O_WRONLY | O_CREAT | O_TRUNC);
    const int err = openForChild(o.stderrPath, O_WRONLY | O_CREAT | O_TRUNC);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child leaves with _exit, so it neither runs the test program's exit handlers nor
        // flushes its copied output buffers a second time. 126 and 127 are the shell's codes for a
        // command that cannot be run or found; here they reach the parent through waitExit.
        if (!o.workDir.empty() && ::chdir(o.workDir.c_str()) != 0) _exit(126);
        // These entries are added to the inherited environment or replace entries in it. putenv
        // keeps the pointer instead of copying, which is fine because o lives until the exec. As
        // execvp runs afterwards, a PATH given here also governs the search for a program named
        // without a slash.
        for (const std::string& e : o.env) ::putenv(const_cast<char*>(e.c_str()));
        ::dup2(o.stdinFd >= 0 ? o.stdinFd : in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The copy is made without close-on-exec, so the program finds it open as descriptor 3,
        // the number XServer passes to Xvfb.
        if (o.extraFd >= 0) ::dup2(o.extraFd, 3);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    // The child holds its own copies by now; keeping these would leak descriptors with each
    // program started.
    if (in >= 0) ::close(in);
    ::close(out);
    ::close(err);
    return pid;
}

// Polls without blocking, so a wait of 0 is a single check. The result is the exit code, or 128
// plus the signal number (SIGKILL, 9, gives 137), or -1 when waitpid fails, for instance because
// the child was already reaped. No value means it was still running at the deadline. Once a status
// has come back the pid is free for reuse and must not be waited for or signalled again.
std::optional<int> waitExit(pid_t pid, int waitMs) {
    const long long end = nowMs() + waitMs;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        }
        if (r < 0) return -1;
        if (nowMs() >= end) return std::nullopt;
        sleepMs(10);
    }
}

// The guard matters: kill with pid 0 would signal the test's own process group, and with -1 every
// process it may signal. A child gets three seconds to end on SIGTERM before SIGKILL, which it
// cannot ignore.
void killAndReap(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (!waitExit(pid, 3000)) {
        ::kill(pid, SIGKILL);
        waitExit(pid, 3000);
    }
}

// Runs a program to its end, for at most 60 seconds, and returns its status, or -1 when there is
// no temporary file or the time ran out. The output is handed over even when the program failed.
int runTool(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* out) {
    char name[] = "/tmp/clusterlab-gui-XXXXXX";
    // mkstemp creates the file and so reserves its name; the descriptor is not needed, because
    // spawn opens the file again by name.
    const int fd = ::mkstemp(name);
    if (fd < 0) return -1;
    ::close(fd);
    SpawnOptions o;
    o.env = env;
    o.stdoutPath = name;
    const pid_t pid = spawn(argv, o);
    std::optional<int> status = waitExit(pid, 60000);
    if (!status) {
        killAndReap(pid);
        status = -1;
    }
    if (out) *out = readFile(name);
    ::unlink(name);
    return *status;
}

// ---- pictures -------------------------------------------------------------------------------------------

Rgb Image::at(int x, int y) const {
    // A point off the picture gives a default Rgb instead of a read outside the samples, so
    // callers may probe near an edge.
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    // Rows follow one another from the top, three bytes to a pixel: in a picture 640 wide, pixel
    // (2, 1) starts at byte (640 + 2) * 3 = 1926.
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

int Image::count(const std::function<bool(Rgb)>& pred) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pred(at(x, y))) ++n;
    return n;
}

// The mean position of the matching pixels, which may fall between pixels: matches at x = 10 and x
// = 13 give 11.5. Without a match it is (-1, -1), a point no picture has.
std::pair<double, double> Image::centroid(const std::function<bool(Rgb)>& pred) const {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pred(at(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n == 0) return {-1, -1};
    return {sx / n, sy / n};
}

bool isWhite(Rgb c) { return c.r >= 250 && c.g >= 250 && c.b >= 250; }
bool isNotWhite(Rgb c) { return !isWhite(c); }
bool isRed(Rgb c) { return c.r >= 200 && c.g <= 50 && c.b <= 50; }
bool isGreen(Rgb c) { return c.g >= 200 && c.r <= 50 && c.b <= 50; }
bool isBondGrey(Rgb c) {
    return c.r >= 40 && c.r <= 62 && c.g >= 40 && c.g <= 62 && c.b >= 40 && c.b <= 62;
}
bool isBoxBlue(Rgb c) { return c.r <= 30 && c.g >= 140 && c.g <= 180 && c.b >= 220; }

namespace {

// A binary PPM (P6) with 8-bit samples, as convert writes it (comments allowed).
Image parsePpm(const std::string& data) {
    Image img;
    size_t p = 0;
    // Skips blanks and # comments in any sequence, then returns the next run of characters that
    // are not blank. At the end of the data it returns an empty string, which atoi turns into 0,
    // and the size check below then rejects the picture.
    auto token = [&]() {
        for (;;) {
            while (p < data.size() && std::isspace(static_cast<unsigned char>(data[p]))) ++p;
            if (p < data.size() && data[p] == '#') {
                while (p < data.size() && data[p] != '\n') ++p;
                continue;
            }
            break;
        }
        const size_t start = p;
        while (p < data.size() && !std::isspace(static_cast<unsigned char>(data[p]))) ++p;
        return data.substr(start, p - start);
    };
    if (token() != "P6") return img;
    const int w = std::atoi(token().c_str());
    const int h = std::atoi(token().c_str());
    const int maxval = std::atoi(token().c_str());
    // Exactly one byte may be skipped here: the first samples can have the same values as blanks,
    // and token() would swallow them.
    ++p;  // the single blank before the samples
    const size_t bytes = static_cast<size_t>(w) * h * 3;
    // A picture cut short, say by a failed conversion, is returned without pixels, which
    // frameWhere takes as a reason to try again.
    if (w <= 0 || h <= 0 || maxval != 255 || data.size() < p + bytes) return img;
    img.width = w;
    img.height = h;
    img.rgb.assign(data.begin() + p, data.begin() + p + bytes);
    return img;
}

}  // namespace

// The smallest box around the pixels that differ, with both corners included, over the area the
// two pictures share. Callers read x1 < 0 as no difference at all.
Box changedBox(const Image& a, const Image& b) {
    Box box;
    for (int y = 0; y < a.height && y < b.height; ++y)
        for (int x = 0; x < a.width && x < b.width; ++x)
            if (!(a.at(x, y) == b.at(x, y))) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}

// ---- the X server -----------------------------------------------------------------------------------------

XServer::XServer() {
    ::signal(SIGPIPE, SIG_IGN);   // a viewer that died must not take the test with it
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    SpawnOptions o;
    // Xvfb picks a free display itself and writes its number to descriptor 3, so servers running
    // side by side need not agree on numbers. -noreset keeps the server from resetting whenever
    // its last client leaves, which would otherwise happen between calls of the short-lived tools.
    o.extraFd = fds[1];
    pid_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "640x640x24", "-nolisten", "tcp",
                  "-noreset", "-br"},
                 o);
    ::close(fds[1]);
    std::string number;
    const long long end = nowMs() + 30000;
    // The number arrives as digits and a newline: '9', '9', '\n' gives display 99. Because the
    // parent has closed its writing end, a server that dies shows up as end of file and ends the
    // loop before the 30 seconds are over. The short poll lets the deadline be checked even when
    // nothing arrives.
    while (nowMs() < end) {
        pollfd pfd{fds[0], POLLIN, 0};
        if (::poll(&pfd, 1, 200) <= 0) continue;
        char c;
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) display_ = std::atoi(number.c_str());
}

XServer::~XServer() { killAndReap(pid_); }

// ---- the viewer ---------------------------------------------------------------------------------------------

Viewer::Viewer(const XServer& x, std::string workDir, std::string consoleName)
    : x_(x), workDir_(std::move(workDir)), consoleName_(std::move(consoleName)) {}

// A viewer whose status is known has been reaped, and its pid may belong to another process by
// now, so only one without a status is killed.
Viewer::~Viewer() {
    if (stdinWrite_ >= 0) ::close(stdinWrite_);
    if (pid_ > 0 && !status_) killAndReap(pid_);
}

std::vector<std::string> Viewer::env() const { return {x_.envEntry()}; }

// Launches the viewer, waits for its window and then for its first drawn frame. On failure it
// returns false with the reason in why; a viewer that is still running is then left to the
// destructor.
bool Viewer::start(const std::vector<std::string>& args, std::string* why) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *why = "no pipe";
        return false;
    }
    // Kept open for typeLine until the destructor closes it; closing it earlier would give the
    // viewer an end of file on its console.
    stdinWrite_ = fds[1];
    // The viewer's PATH holds no programs: it must find kelvix beside itself, and no
    // desktop dialog can pop up, so the file-open dialog asks on the console.
    const std::string emptyBin = workDir_ + "/.no-programs";
    fs::create_directories(emptyBin);
    SpawnOptions o;
    o.workDir = workDir_;
    o.env = {x_.envEntry(), "PATH=" + emptyBin};
    o.stdinFd = fds[0];
    o.stdoutPath = workDir_ + "/" + consoleName_ + ".out";
    o.stderrPath = workDir_ + "/" + consoleName_ + ".err";
    // The program is named by a path with a slash, so execvp finds it although the PATH set above
    // leads to an empty folder.
    std::vector<std::string> argv = {binDir() + "/clusterlab"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = spawn(argv, o);
    ::close(fds[0]);

    // xdotool waits for the window itself; the viewer is watched meanwhile.
    const std::string found = workDir_ + "/" + consoleName_ + ".window";
    SpawnOptions so;
    so.env = env();
    so.stdoutPath = found;
    const pid_t search =
        spawn({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Particles System$"}, so);
    const long long end = nowMs() + 30000;
    std::optional<int> searchStatus;
    // With --sync xdotool goes on waiting for as long as no window matches, so a viewer that died
    // at once would cost the full 30 seconds without the running() check. The 50 ms wait for
    // xdotool also paces the loop.
    while (!searchStatus && nowMs() < end) {
        searchStatus = waitExit(search, 50);
        if (!searchStatus && !running()) break;
    }
    if (!searchStatus) {
        // The search has no end of its own here and would outlive the test.
        killAndReap(search);
        *why = running() ? "no window within 30 s" : "viewer ended before its window showed: " + errors();
        return false;
    }
    // Should several windows match, the first id printed is used.
    std::istringstream ids(readFile(found));
    ids >> window_;
    if (window_.empty()) {
        *why = "xdotool found no window";
        return false;
    }
    // The first frame clears the window to white.
    const Image first = frameWhere([](const Image& i) { return !i.empty() && isWhite(i.at(2, 2)); });
    // frameWhere also returns its last capture when the condition was never met, so the condition
    // is tested again.
    if (first.empty() || !isWhite(first.at(2, 2))) {
        *why = "the window never showed a frame";
        return false;
    }
    return true;
}

std::string Viewer::console() const { return readFile(workDir_ + "/" + consoleName_ + ".out"); }
std::string Viewer::errors() const { return readFile(workDir_ + "/" + consoleName_ + ".err"); }
// Each report is recognised by its gradient norm; key and keyAt wait for this count to grow.
int Viewer::reports() const { return countOf(console(), "|g|="); }

// Checks once without waiting. If the viewer has ended, this call reaps it, so the status is
// stored for quit, waitForExit and the destructor; a second waitpid could no longer obtain it.
bool Viewer::running() {
    if (status_) return false;
    status_ = waitExit(pid_, 0);
    return !status_;
}

// The line waits in the pipe until the viewer reads its console, so it can be typed before the key
// that makes the viewer ask. Writing to a viewer that has ended fails quietly instead of ending
// the test, because XServer ignores SIGPIPE.
void Viewer::typeLine(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(stdinWrite_, text.data(), text.size()) < 0) return;
}

// Here times is the total since the viewer started, not the number of new occurrences. Once the
// viewer has ended the console is counted a last time, since its final output may have come after
// the previous count.
bool Viewer::waitFor(const std::string& needle, int times, int waitMs) {
    const long long end = nowMs() + waitMs;
    for (;;) {
        if (countOf(console(), needle) >= times) return true;
        if (nowMs() >= end || !running()) return countOf(console(), needle) >= times;
        sleepMs(20);
    }
}

// One xdotool call. A call that fails fails the running test at once, naming the call,
// so a test neither waits for a reaction to input that was never sent nor passes by
// accident when the expected state happens to hold already.
bool Viewer::xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const int status = runTool(argv, env());
    if (status == 0) return true;
    std::string call;
    for (const std::string& a : argv) call += (call.empty() ? "" : " ") + a;
    ADD_FAILURE() << "failed (status " << status << "): " << call;
    return false;
}

// The reports are counted before the key is sent; counted afterwards, a quick report could already
// be included and the wait would be for one too many. With 2 reports before, it waits for the
// third. A key that brings no report therefore returns false after the wait.
bool Viewer::key(const std::string& keysym) {
    const int before = reports();
    if (!xdotool({"key", "--window", window_, keysym})) return false;
    return waitFor("|g|=", before + 1);
}

// Without --window the key is not addressed to a particular window, so the pointer is first moved
// to x, y in the viewer's window.
bool Viewer::keyAt(const std::string& keysym, int x, int y) {
    const int before = reports();
    if (!moveTo(x, y) || !xdotool({"key", keysym})) return false;
    return waitFor("|g|=", before + 1);
}

// The picture covers the viewer's window alone, with coordinates counted from its corner. -depth 8
// makes convert write the 8-bit samples that parsePpm insists on. convert only handles files and
// needs no display.
Image Viewer::capture() const {
    const std::string xwd = workDir_ + "/frame.xwd", ppm = workDir_ + "/frame.ppm";
    runTool({"xwd", "-id", window_, "-silent", "-out", xwd}, env());
    runTool({"convert", "xwd:" + xwd, "-depth", "8", "ppm:" + ppm}, {});
    return parsePpm(readFile(ppm));
}

// Takes the whole screen, so it also shows a menu that lies in a window of its own. Its
// coordinates are those of moveToScreen, not of moveTo.
Image Viewer::captureRoot() const {
    const std::string xwd = workDir_ + "/screen.xwd", ppm = workDir_ + "/screen.ppm";
    runTool({"xwd", "-root", "-silent", "-out", xwd}, env());
    runTool({"convert", "xwd:" + xwd, "-depth", "8", "ppm:" + ppm}, {});
    return parsePpm(readFile(ppm));
}

// Returns the first capture that meets the condition, or the last one taken if none does, so
// callers must check what they get. The pause of 100 ms between tries comes on top of the time
// each capture takes.
Image Viewer::frameWhere(const std::function<bool(const Image&)>& pred, int tries) const {
    Image img;
    for (int i = 0; i < tries; ++i) {
        img = capture();
        if (!img.empty() && pred(img)) break;
        sleepMs(100);
    }
    return img;
}

bool Viewer::moveTo(int x, int y) const {
    return xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
}

bool Viewer::moveToScreen(int x, int y) const {
    return xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

bool Viewer::buttonDown(int button) const { return xdotool({"mousedown", std::to_string(button)}); }

bool Viewer::buttonUp(int button) const { return xdotool({"mouseup", std::to_string(button)}); }

// Returns once the request is sent; without --sync xdotool does not wait for the new size, so a
// caller has to wait for a matching frame.
bool Viewer::resize(int width, int height) const {
    return xdotool({"windowsize", window_, std::to_string(width), std::to_string(height)});
}

void Viewer::drag(int button, int x0, int y0, int x1, int y1, int steps, const std::string& holdKey) const {
    moveTo(x0, y0);
    if (!holdKey.empty()) runTool({"xdotool", "keydown", holdKey}, env());
    buttonDown(button);
    // The pointer travels in even steps, as a hand would move it: from 100 to 200 in 4 steps it
    // visits 125, 150, 175 and 200. Multiplying before dividing makes the last step land exactly
    // on the end point. The held key is pressed before the button and let go after it.
    for (int i = 1; i <= steps; ++i)
        moveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    buttonUp(button);
    if (!holdKey.empty()) runTool({"xdotool", "keyup", holdKey}, env());
}

void Viewer::click(int button) const { runTool({"xdotool", "click", std::to_string(button)}, env()); }

namespace {

// The menu is what changed on the screen, once it stays the same between two captures
// (so it is drawn in full).
Box settledChange(const Viewer& v, const Image& before) {
    Box box, previous;
    for (int i = 0; i < 50; ++i) {
        previous = box;
        box = changedBox(before, v.captureRoot());
        // An unchanged screen would also look the same twice, so a box counts only once something
        // has changed. After 50 captures the last box is returned, settled or not.
        if (box.x1 >= 0 && box == previous) break;
    }
    return box;
}

}  // namespace

// Opens the menu at a point of the window and measures its box and rows. It returns with button 3
// still held down, as chooseMenuRow picks an entry by releasing it.
MenuBox Viewer::openMenu(int x, int y) {
    const Image screen0 = captureRoot();
    // Before the first measured opening, the menu is opened and closed once; later calls skip
    // this.
    if (!menuShown_) {
        moveTo(x, y);
        buttonDown(3);
        settledChange(*this, screen0);
        // Released off its entries the menu may stay open for a click; a click of the
        // left button beside it (the menu opens to the right of the pointer) closes it
        // and changes nothing in the view.
        moveTo(x - 20, y);
        buttonUp(3);
        click(1);
        menuShown_ = true;
        // The window capture passed in is ignored: the condition compares the whole screen with
        // the one before the menu, and so waits until the menu has gone.
        frameWhere([&](const Image&) { return changedBox(screen0, captureRoot()).x1 < 0; }, 30);
    }
    MenuBox m;
    moveTo(x, y);
    buttonDown(3);
    m.box = settledChange(*this, screen0);
    if (!m.found()) return m;
    // The entry under the pointer is drawn on white. Its band, read along a column just
    // inside the menu's right edge (where short labels leave no text), gives the row
    // height and, counted back from it, where the first row starts.
    const int probeY = m.box.y0 + static_cast<int>(0.3 * m.box.height());
    moveToScreen(m.box.x0 + m.box.width() / 2, probeY);
    const int column = m.box.x1 - 4;
    // The highlight may be drawn a little after the pointer moves, so the screen is captured until
    // the probed pixel is white and lies in a band more than 8 pixels high. If that never happens,
    // the row height stays 0.
    for (int i = 0; i < 30 && m.row == 0; ++i) {
        const Image screen = captureRoot();
        int top = probeY, bottom = probeY;
        while (top > m.box.y0 && isWhite(screen.at(column, top - 1))) --top;
        while (bottom < m.box.y1 && isWhite(screen.at(column, bottom + 1))) ++bottom;
        if (isWhite(screen.at(column, probeY)) && bottom - top + 1 > 8) {
            m.row = bottom - top + 1;
            // Steps back by the whole number of rows nearest to the distance from the box's top.
            // With the box at 100, the band at 162 and rows of 20, 62 / 20 rounds to 3 and the
            // first row starts at 162 - 60 = 102, which leaves 2 pixels for the border.
            m.top = top - std::floor((top - m.box.y0) / m.row + 0.5) * m.row;
        } else {
            sleepMs(50);
        }
    }
    return m;
}

// Needs the menu as openMenu leaves it, with button 3 down and the rows measured. It does not wait
// for the effect of the choice.
void Viewer::chooseMenuRow(const MenuBox& m, int k) const {
    moveToScreen(m.box.x0 + m.box.width() / 2, m.rowCentreY(k));
    buttonUp(3);
}

std::optional<int> Viewer::quit() {
    // The window goes away while xdotool still sends the key's release, so its status
    // says nothing here; the program's exit status is the result.
    if (running()) runTool({"xdotool", "key", "--window", window_, "q"}, env());
    return waitForExit(30000);
}

// A status collected earlier is returned at once. No value means the viewer was still running
// after the wait, and the call may be repeated.
std::optional<int> Viewer::waitForExit(int waitMs) {
    if (!status_) status_ = waitExit(pid_, waitMs);
    return status_;
}

}  // namespace gui
