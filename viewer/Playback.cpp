// Automatic playback, one step per second from the idle callback: a sequence of
// "DA%3.3d.000" files by particle count (or the off lists of the 9483-particle lattice),
// the frames "DA%4.4d_%5.5d.K48" of one simulation run, or the frames of the XYZ file
// the current cluster was opened from (kept in memory since it was read).

#include "viewer/Playback.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "analysis/Load.h"
#include "analysis/Switches.h"
#include "formats/Formats.h"
#include "platform/Platform.h"
#include "view/HookCalls.h"
#include "viewer/Commands.h"

using cluster::Cluster;

namespace viewer {

using analysis::tryReadOffList;

using view::callPause;
using view::callRedisplay;
using view::callSetIdleActive;
using view::ViewState;
using view::XyzFrames;

namespace {

constexpr int kLatticeCount = 9483;   // the large lattice whose off lists are played

// Prints the prompt and reads an integer into value. A token that is not a number asks
// again; at the end of input the value keeps what it had and no further prompt is shown
// (inputEnded is set for the caller's later prompts).
void askInt(const char* prompt, int& value, bool& inputEnded)
{
    while (!inputEnded) {
        std::fputs(prompt, stdout);
        std::fflush(stdout);
        bool notNumber = false;
        const std::optional<int> answer = platform::readInt(&notNumber);
        if (answer) {
            value = *answer;
            return;
        }
        if (!notNumber) inputEnded = true;
    }
}

void stopPlayback(ViewState& v)
{
    v.playbackMode = 0;
    callSetIdleActive(false);
    printStatus(v);
}

// One step's file becomes the current cluster (the previous one is released). A missing
// file leaves no current cluster; a file that cannot be loaded is reported and the
// current cluster stays. False when the step's file was not loaded.
bool loadStep(ViewState& v, const char* name)
{
    bool missing = false;
    std::unique_ptr<Cluster> next = loadClusterFile(name, &missing);
    if (!next) {
        if (missing) {
            v.currentCluster.reset();
            v.currentFrames = XyzFrames{};
        }
        return false;
    }
    // The current cluster now comes from another file: the frames of an XYZ file go.
    v.currentCluster = std::move(next);
    v.currentFrames = XyzFrames{};
    return true;
}

// The next frame of the XYZ file becomes the current cluster; after the last one the
// first follows. The frames were checked when the file was read.
void xyzFrameStep(ViewState& v)
{
    const XyzFrames& frames = v.currentFrames;
    const int count = static_cast<int>(frames.positions.size());
    if (count == 0) {   // the frames were forgotten while they played
        v.playbackMode = 0;
        callSetIdleActive(false);
        return;
    }
    // (another file of frames may have been opened meanwhile, with fewer of them)
    if (v.playbackStep < 0 || v.playbackStep >= count) v.playbackStep = 0;
    std::unique_ptr<Cluster> next =
        formats::clusterOfFrame(frames.positions[static_cast<std::size_t>(v.playbackStep)], frames.file);
    if (!next) {
        stopPlayback(v);
        return;
    }
    std::printf("%s: frame %d of %d\n", frames.file.c_str(), v.playbackStep + 1, count);
    v.currentCluster = std::move(next);
    v.currentFrames.shown = v.playbackStep;
    printStatus(v);
    if (++v.playbackStep >= count) v.playbackStep = 0;
}

void sequenceStep(ViewState& v)
{
    char name[64];
    if (v.currentCluster->particleCount == kLatticeCount) {
        // The lattice stays; each step applies the off list of the next count.
        std::snprintf(name, sizeof name, "LJ%5.5d.%5.5d", kLatticeCount, v.playbackStep);
        std::printf("Open => %s\n", name);
        std::fflush(stdout);
        // A list that cannot be read ends the playback; the lattice keeps its switches.
        if (!tryReadOffList(*v.currentCluster, name)) {
            std::printf("Error al abrir el archivo %s\n", name);
            v.playbackMode = 0;
            callSetIdleActive(false);
            printStatus(v);
        }
    } else {
        std::snprintf(name, sizeof name, "DA%3.3d.000", v.playbackStep);
        if (!loadStep(v, name)) {
            v.playbackMode = 0;
            callSetIdleActive(false);
        }
        printStatus(v);
    }
    // The sequence repeats from firstCount once it passes lastCount.
    if (v.playbackDirection == 1) {
        if (++v.playbackStep > v.lastCount) v.playbackStep = v.firstCount;
    } else {
        if (--v.playbackStep < v.lastCount) v.playbackStep = v.firstCount;
    }
}

void trajectoryStep(ViewState& v)
{
    char name[64];
    std::snprintf(name, sizeof name, "DA%4.4d_%5.5d.K48", v.trajectoryCount, v.playbackStep);
    if (loadStep(v, name)) {
        const double g = v.currentCluster->GradLj();
        const double e = v.currentCluster->PotLj();
        std::printf("V=%6d step=%5.5d of %5.5d pot =%14.7f |g|=%18.9f \n", v.trajectoryCount,
                    v.playbackStep, v.lastFrame, e, g);
        std::fflush(stdout);
    } else {
        stopPlayback(v);
    }
    // The step advances also after a missing frame; passing the end reports once more.
    v.playbackStep += v.playbackDirection;
    if ((v.playbackDirection == 1 && v.playbackStep > v.lastFrame) ||
        (v.playbackDirection == -1 && v.playbackStep < 0))
        stopPlayback(v);
}

}  // namespace

bool stepFrame(ViewState& v, int direction)
{
    XyzFrames& frames = v.currentFrames;
    const int count = static_cast<int>(frames.positions.size());
    if (count == 0 || !v.currentCluster) return false;
    const int at = std::min(std::max(frames.shown, 0), count - 1);
    const int next = at + (direction < 0 ? -1 : 1);
    if (next < 0 || next >= count) {
        std::printf("%s: frame %d of %d is the %s\n", frames.file.c_str(), at + 1, count, next < 0 ? "first" : "last");
        std::fflush(stdout);
        return true;
    }
    std::unique_ptr<Cluster> c = formats::clusterOfFrame(frames.positions[static_cast<std::size_t>(next)], frames.file);
    if (!c) return false;
    std::printf("%s: frame %d of %d\n", frames.file.c_str(), next + 1, count);
    std::fflush(stdout);
    v.currentCluster = std::move(c);
    frames.shown = next;
    // A playback of the frames goes on from here.
    if (v.playbackMode == ViewState::kFramePlayback) v.playbackStep = (next + 1) % count;
    return true;
}

void promptSequence(ViewState& v)
{
    bool inputEnded = false;
    askInt("\nDar no.particulas cluster inicial=> ", v.firstCount, inputEnded);
    askInt("\nDar no.particulas cluster final  => ", v.lastCount, inputEnded);
    v.playbackStep = v.firstCount;
    v.playbackDirection = v.lastCount < v.firstCount ? -1 : 1;
}

void promptTrajectory(ViewState& v)
{
    bool inputEnded = false;
    askInt("\nDar no.particulas cluster simulacion (de KV48_simula)=> ", v.trajectoryCount,
           inputEnded);
    askInt("\nDar no.archivo final  (>0 forward <0 backward) => ", v.lastFrame, inputEnded);
    v.playbackDirection = 1;
    v.playbackStep = 0;
    if (v.lastFrame < 0) {
        // The run goes from the last frame back to frame 0 (INT_MIN has no positive twin).
        v.lastFrame = v.lastFrame == INT_MIN ? INT_MAX : -v.lastFrame;
        v.playbackDirection = -1;
        v.playbackStep = v.lastFrame;
    }
}

std::unique_ptr<Cluster> loadClusterFile(const std::string& name, bool* missing)
{
    if (missing != nullptr) *missing = false;
    // Writers name their files in lower case (da013.000), playback asks for DA013.000.
    const std::string actual = platform::findFileCaseInsensitive(name);
    std::error_code ec;
    if (!std::filesystem::exists(actual, ec)) {
        std::printf("*** File NOT Found *** =>%s\n", name.c_str());
        std::fflush(stdout);
        if (missing != nullptr) *missing = true;
        return nullptr;
    }
    std::string why;
    std::unique_ptr<Cluster> c = formats::loadClusterFile(actual, &why);
    if (!c) {
        std::printf("%s\n", why.c_str());
        std::fflush(stdout);
    }
    return c;
}

void onIdle()
{
    ViewState& v = view::view;
    if (v.playbackMode == 0 || !v.currentCluster) return;
    callPause(1000);
    if (v.playbackMode == 1) sequenceStep(v);
    else if (v.playbackMode == ViewState::kFramePlayback) xyzFrameStep(v);
    else trajectoryStep(v);
    callRedisplay();
}

}  // namespace viewer
