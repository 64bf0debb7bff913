// Drawing benchmark: milliseconds per frame of the display pass, plain versus cached,
// side by side in one run, in a 600 x 600 window of the toolkit (run it under Xvfb).
//
//   render_frames FRAMES particles FILE MODE [FILE MODE ...] [grid FILE] [gridref FILE]
//
// "particles FILE MODE" draws the cluster in display mode MODE: plain (a toolkit call per
// shape, the model-view matrix read back per particle) versus cached (display lists, of
// each solid particle sphere only the triangles that can reach a pixel centre, eye
// positions from one matrix read). "grid FILE" draws the cluster with the energy grid
// on, as key 4 sets it up: direct (energies evaluated every frame, plain shapes) versus
// energies kept between frames, versus both kept; "gridref FILE" the same with the
// shades referring to a shell sampling of the cluster.

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "analysis/Geometry.h"
#include "analysis/Load.h"
#include "analysis/ProbeMapPoints.h"
#include "render/OffscreenHarness.h"
#include "render/Scene.h"
#include "render/Shapes.h"

using cluster::Cluster;
using render::displayScene;
using render::runInViewerWindow;
using render::shapeCaching;

using analysis::centre;
using analysis::computeBoundingRadius;
using analysis::loadCluster;
using analysis::probeMapCaching;
using analysis::sampleShellEnergyRange;

using view::ViewState;

namespace {

constexpr int kSize = 600;
int gArgc = 0;
char** gArgv = nullptr;

// Swallows the grid's two console lines per frame while frames are timed.
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

double msPerFrame(ViewState& v, int frames, bool shapes, bool energies)
{
    shapeCaching() = shapes;
    probeMapCaching() = energies;
    NullBuffer null;
    std::streambuf* old = std::cout.rdbuf(&null);
    displayScene(v);   // warm-up: builds the shapes and the energies of the cached forms
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        displayScene(v);
        glFinish();
    }
    const auto end = std::chrono::steady_clock::now();
    std::cout.rdbuf(old);
    return std::chrono::duration<double, std::milli>(end - start).count() / frames;
}

void benchParticles(const std::string& file, int mode, int frames)
{
    ViewState v;
    v.currentCluster = loadCluster(file);
    v.displayMode = mode;
    v.dsp_wire_flag = v.currentCluster->initialWireMode;
    v.rotX = 20.0f;
    v.rotY = 30.0f;
    const double plain = msPerFrame(v, frames, false, false);
    const double cached = msPerFrame(v, frames, true, true);
    std::printf("%-22s N=%5d mode %d  plain %8.2f ms/frame  cached %8.2f ms/frame  ratio %5.1fx\n",
                file.c_str(), v.currentCluster->particleCount, mode, plain, cached, plain / cached);
    std::fflush(stdout);
}

// withReference: the shades refer to a shell sampling of the cluster (as after the shell
// map of key 3), so most grid points lie energy units above the minimum and shrink below
// a pixel; without it the reference is the start value 0 and most spheres are full size.
void benchGrid(const std::string& file, int frames, bool withReference)
{
    ViewState v;
    v.currentCluster = loadCluster(file);
    Cluster& c = *v.currentCluster;
    centre(c);
    if (withReference) {
        const double R = computeBoundingRadius(c);
        sampleShellEnergyRange(c, static_cast<float>(0.75 * R), static_cast<float>(1.25 * R),
                               v.mapRadiusSteps, v.mapLayers, v.mapRingPoints);
    }
    v.uniformColour = 1;
    v.energyMapMode = 2;
    v.gridHalfWidth = static_cast<float>(c.shellMax + 1.1);
    v.dsp_wire_flag = c.initialWireMode;
    const double direct = msPerFrame(v, frames, false, false);
    const double energies = msPerFrame(v, frames, false, true);
    const double fast = msPerFrame(v, frames, true, true);
    std::printf("%-22s N=%5d grid %d^3 %s  direct %8.2f ms/frame  energies kept %8.2f ms/frame"
                "  fast %8.2f ms/frame  ratio %5.1fx\n",
                file.c_str(), c.particleCount, v.gridStepsX + 1,
                withReference ? "(shades after a shell sampling)" : "(start reference 0)      ",
                direct, energies, fast, direct / fast);
    std::fflush(stdout);
}

void run()
{
    const int frames = std::atoi(gArgv[1]);
    for (int a = 2; a < gArgc;) {
        const std::string what = gArgv[a];
        if (what == "particles" && a + 2 < gArgc) {
            benchParticles(gArgv[a + 1], std::atoi(gArgv[a + 2]), frames);
            a += 3;
        } else if ((what == "grid" || what == "gridref") && a + 1 < gArgc) {
            benchGrid(gArgv[a + 1], frames, what == "gridref");
            a += 2;
        } else {
            std::fprintf(stderr, "render_frames: unexpected argument %s\n", what.c_str());
            std::exit(2);
        }
    }
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_frames FRAMES particles FILE MODE ... [grid FILE] [gridref FILE]\n");
        return 2;
    }
    gArgc = argc;
    gArgv = argv;
    runInViewerWindow(kSize, run);
    return 1;
}
