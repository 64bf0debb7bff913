// Shading benchmark: milliseconds per frame of the display pass with the solid particle
// shapes lit by the light at the eye ("Shaded spheres") against the flat picture, side
// by side in one run, in a 600 x 600 window of the toolkit (run it under Xvfb).
//
//   shading_frames FRAMES FILE MODE [FILE MODE ...]
//
// Both forms draw the way the viewer does (cached shapes): the rasterizer gets only the
// sphere triangles that can cover a pixel centre, in the lit form with the toolkit's
// normals at their corners, and the lit form adds the lighting of every vertex. The two
// forms take turns over three rounds and the best round of each counts, so a slow moment
// of the machine does not favour either.

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "analysis/Load.h"
#include "render/OffscreenHarness.h"
#include "render/Scene.h"

using render::displayScene;
using render::runInViewerWindow;

using analysis::loadCluster;

using view::ViewState;

namespace {

constexpr int kSize = 600;
int gArgc = 0;
char** gArgv = nullptr;

double msPerFrame(ViewState& v, int frames, int shaded)
{
    v.shadedSpheres = shaded;
    displayScene(v);   // warm-up: builds the shapes of this form
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        displayScene(v);
        glFinish();
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / frames;
}

void bench(const std::string& file, int mode, int frames)
{
    ViewState v;
    v.currentCluster = loadCluster(file);
    v.displayMode = mode;
    v.dsp_wire_flag = v.currentCluster->initialWireMode;
    v.rotX = 20.0f;
    v.rotY = 30.0f;
    double flat = 1e300, shaded = 1e300;
    for (int round = 0; round < 3; ++round) {
        flat = std::min(flat, msPerFrame(v, frames, 0));
        shaded = std::min(shaded, msPerFrame(v, frames, 1));
    }
    std::printf("%-14s N=%5d mode %d  flat %8.2f ms/frame  shaded %8.2f ms/frame  shaded/flat %5.2fx\n",
                file.c_str(), v.currentCluster->particleCount, mode, flat, shaded, shaded / flat);
    std::fflush(stdout);
}

void run()
{
    const int frames = std::atoi(gArgv[1]);
    for (int a = 2; a + 1 < gArgc; a += 2) bench(gArgv[a], std::atoi(gArgv[a + 1]), frames);
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: shading_frames FRAMES FILE MODE [FILE MODE ...]\n");
        return 2;
    }
    gArgc = argc;
    gArgv = argv;
    runInViewerWindow(kSize, run);
    return 1;
}
