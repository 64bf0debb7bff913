// Frame comparison under a display server: every scene is drawn once in the plain form
// (a toolkit call per shape, the model-view matrix read back per particle, probe energies
// evaluated for the frame) and once with the cached shapes and energies, and the two
// frames must agree pixel for pixel, the recorded eye positions bit for bit.
// Exit status 0 when every scene agrees, 1 otherwise.

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/Geometry.h"
#include "analysis/GrowthSites.h"
#include "analysis/Load.h"
#include "analysis/ProbeMapPoints.h"
#include "analysis/Switches.h"
#include "render/OffscreenHarness.h"
#include "render/Shapes.h"
#include "render/SphereTriangles.h"

using cluster::Cluster;
using render::drawAndReadFrame;
using render::runInViewerWindow;
using render::shapeCaching;
using render::SphereTriangles;

using analysis::centre;
using analysis::computeBoundingRadius;
using analysis::loadCluster;
using analysis::probeMapCaching;
using analysis::sampleShellEnergyRange;
using analysis::searchGrowthSites;
using analysis::setOn;

using view::ViewState;

namespace {

constexpr int kSize = 600;
bool saveFrames = false;   // --save: also write each cached frame as scene<k>.ppm

void writePpm(const std::string& name, const std::vector<unsigned char>& rgba)
{
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6\n%d %d\n255\n", kSize, kSize);
    for (int row = kSize - 1; row >= 0; --row)
        for (int col = 0; col < kSize; ++col) std::fwrite(&rgba[(row * kSize + col) * 4], 1, 3, f);
    std::fclose(f);
}

// The first n points of a face-centred cubic lattice with unit neighbour distance, by
// distance from the origin, each moved a little (a fixed pattern) so forces are not zero.
std::string writeFcc(const std::string& name, int n, double jitter)
{
    struct P {
        double x, y, z, r2;
    };
    std::vector<P> pts;
    const double h = std::sqrt(2.0) / 2.0;
    for (int i = -16; i <= 16; ++i)
        for (int j = -16; j <= 16; ++j)
            for (int k = -16; k <= 16; ++k) {
                if ((i + j + k) % 2 != 0) continue;
                const double x = i * h, y = j * h, z = k * h;
                pts.push_back({x, y, z, x * x + y * y + z * z});
            }
    std::stable_sort(pts.begin(), pts.end(), [](const P& a, const P& b) { return a.r2 < b.r2; });
    std::FILE* f = std::fopen(name.c_str(), "w");
    std::fprintf(f, "%5d\n%5d\n%5d\n", 3 * n, 0, 0);
    for (int i = 0; i < n; ++i) {
        const double d = jitter * std::sin(1.7 * i);
        std::fprintf(f, "%30.25f %30.25f %30.25f\n", pts[i].x + d, pts[i].y - 0.5 * d, pts[i].z + 0.3 * d);
    }
    std::fclose(f);
    return name;
}

struct Scene {
    std::string name;
    std::function<void(ViewState&)> setUp;
    std::string console = "";   // what one frame writes to standard output
};

bool sameEyes(const Cluster& a, const std::vector<float>& eyes)
{
    for (int i = 0; i < a.particleCount; ++i)
        if (a.eyeX[i] != eyes[3 * i] || a.eyeY[i] != eyes[3 * i + 1] || a.eyeZ[i] != eyes[3 * i + 2])
            return false;
    return true;
}

std::vector<float> eyesOf(const Cluster* c)
{
    std::vector<float> e;
    if (c == nullptr) return e;
    for (int i = 0; i < c->particleCount; ++i) {
        e.push_back(c->eyeX[i]);
        e.push_back(c->eyeY[i]);
        e.push_back(c->eyeZ[i]);
    }
    return e;
}

// Draws a frame in one form; the probe-energy range is put back first, since the shell
// map stores a new one on every frame it draws.
std::vector<unsigned char> frame(ViewState& v, bool cached, double rangeLow, double rangeHigh)
{
    shapeCaching() = cached;
    probeMapCaching() = cached;
    if (v.currentCluster) {
        v.currentCluster->pot_MIN_energy = rangeLow;
        v.currentCluster->potMaxEnergy = rangeHigh;
    }
    return drawAndReadFrame(v, kSize, kSize);
}

int compareScene(const Scene& s, int number)
{
    ViewState v;
    v.sceneScale = 20.0f;
    s.setUp(v);
    const double low = v.currentCluster ? v.currentCluster->pot_MIN_energy : 0.0;
    const double high = v.currentCluster ? v.currentCluster->potMaxEnergy : 0.0;

    // Clear the recorded eye positions so each form has to write them itself.
    auto clearEyes = [&] {
        for (Cluster* c : {v.currentCluster.get(), v.overlayCluster.get()})
            if (c != nullptr)
                for (int i = 0; i < c->particleCount; ++i) c->eyeX[i] = c->eyeY[i] = c->eyeZ[i] = 0.0f;
    };
    // Each form draws the frame; the console lines come once per frame, in both forms.
    std::ostringstream console;
    std::streambuf* const out = std::cout.rdbuf(console.rdbuf());
    clearEyes();
    const auto plain = frame(v, false, low, high);
    const auto plainEyes = eyesOf(v.currentCluster.get());
    const auto plainOverlayEyes = eyesOf(v.overlayCluster.get());
    clearEyes();
    frame(v, true, low, high);                    // builds the shapes and the energies
    clearEyes();
    const auto cached = frame(v, true, low, high);
    std::cout.rdbuf(out);
    const bool consoleMatches = console.str() == s.console + s.console + s.console;
    if (!consoleMatches) std::printf("%s: console output was\n%s", s.name.c_str(), console.str().c_str());

    if (saveFrames) writePpm("scene" + std::to_string(number) + ".ppm", cached);
    long differing = 0, drawn = 0;
    for (size_t p = 0; p < plain.size(); p += 4) {
        if (!std::equal(plain.begin() + p, plain.begin() + p + 4, cached.begin() + p)) ++differing;
        if (plain[p] != 255 || plain[p + 1] != 255 || plain[p + 2] != 255) ++drawn;
    }
    const bool eyesMatch = (!v.currentCluster || sameEyes(*v.currentCluster, plainEyes)) &&
                           (!v.overlayCluster || sameEyes(*v.overlayCluster, plainOverlayEyes));
    const bool ok = differing == 0 && eyesMatch && drawn > 500 && consoleMatches;
    std::printf("%-28s %s: %ld of %d pixels differ, %ld pixels drawn, eye positions %s\n",
                s.name.c_str(), ok ? "same" : "DIFFERENT", differing, kSize * kSize, drawn,
                eyesMatch ? "equal" : "differ");
    std::fflush(stdout);
    return ok ? 0 : 1;
}

std::unique_ptr<Cluster> load(const std::string& name) { return loadCluster(name); }

// The particle spheres' triangles must be read back exactly and in full: two per step of
// each of the stacks, in the toolkit's order (the read-back checks that itself).
int checkSphereTriangles()
{
    int failures = 0;
    const struct {
        double radius;
        int slices, stacks;
    } spheres[] = {{2.0, 30, 30}, {0.8, 10, 10}, {1.5, 10, 10}};
    for (const auto& s : spheres) {
        SphereTriangles triangles(s.radius, s.slices, s.stacks);
        // The lit form needs the toolkit's normals too.
        const bool normals = triangles.readNormals();
        const bool ok = triangles.ok() && triangles.triangleCount() == 2 * s.slices * s.stacks && normals;
        std::printf("sphere %.1f %dx%d: %s, %d triangles read back, normals %s\n", s.radius, s.slices,
                    s.stacks, ok ? "exact" : "NOT READ BACK", triangles.triangleCount(),
                    normals ? "exact" : "not read back");
        failures += ok ? 0 : 1;
    }
    std::fflush(stdout);
    return failures;
}

void run()
{
    int failures = checkSphereTriangles();
    const std::string small = writeFcc("fcc201.txt", 201, 0.03);
    const std::string overlay = writeFcc("fcc79.txt", 79, 0.0);
    const std::string large = writeFcc("fcc3900.txt", 3900, 0.0);
    const std::string spheres = writeFcc("fcc1415.txt", 1415, 0.02);

    const std::vector<Scene> scenes = {
        {"spheres, bonds, labels", [&](ViewState& v) {
             v.currentCluster = load(small);
             v.rotX = 25; v.rotY = -40; v.rotZ = 10;
             v.currentCluster->showLabels = 1;
         }},
        {"wire, box, force arrows", [&](ViewState& v) {
             v.currentCluster = load(small);
             v.displayMode = 0; v.dsp_wire_flag = 3; v.showGradient = 1;
             v.rotY = 30;
             v.currentCluster->shellMin = 1;
         }},
        {"mode 2, flat map, overlay", [&](ViewState& v) {
             v.currentCluster = load(small);
             v.overlayCluster = load(overlay);
             v.displayMode = 2; v.flatMapMode = 1; v.currentCluster->flatMap = 1;
             v.dsp_wire_flag = 2;
         }},
        {"shell map, probe sphere", [&](ViewState& v) {
             v.currentCluster = load(small);
             Cluster& c = *v.currentCluster;
             centre(c);
             const double R = computeBoundingRadius(c);
             v.mapRadiusLow = static_cast<float>(0.75 * R);
             v.mapRadiusHigh = static_cast<float>(1.25 * R);
             sampleShellEnergyRange(c, v.mapRadiusLow, v.mapRadiusHigh, v.mapRadiusSteps,
                                    v.mapLayers, v.mapRingPoints);
             v.energyMapMode = 1; v.showProbeSphere = 1; v.r_sph = 2.5; v.x_sph = 1.0;
             v.rotX = 15;
         }},
        {"energy grid, clipped", [&](ViewState& v) {
             v.currentCluster = load(small);
             Cluster& c = *v.currentCluster;
             c.pot_MIN_energy = -3.0;
             c.potentialEnergy = -1234.56789;
             c.clipX = 1;
             v.energyMapMode = 2; v.uniformColour = 1; v.gridHalfWidth = 5.0f;
             v.gridStepsX = v.gridStepsY = v.gridStepsZ = 20;
             v.rotY = 20;
         }, "PotPoliedro -1234.57\npot_MIN_energy -3\n"},
        // At the start-up scale most grid and shell-map spheres are far below a pixel:
        // the cached form leaves out those that cover no pixel centre.
        {"full energy grid at the start-up scale", [&](ViewState& v) {
             v.currentCluster = load(small);
             Cluster& c = *v.currentCluster;
             c.pot_MIN_energy = -3.0;
             c.potentialEnergy = -1.0;
             v.sceneScale = 5.0f;
             v.energyMapMode = 2; v.uniformColour = 1; v.gridHalfWidth = 6.0f;
             v.rotX = 30; v.rotY = 15;
         }, "PotPoliedro -1\npot_MIN_energy -3\n"},
        {"flat shell map at the start-up scale", [&](ViewState& v) {
             v.currentCluster = load(small);
             Cluster& c = *v.currentCluster;
             centre(c);
             const double R = computeBoundingRadius(c);
             v.mapRadiusLow = static_cast<float>(R - 0.1);
             v.mapRadiusHigh = static_cast<float>(R + 1.5);
             sampleShellEnergyRange(c, v.mapRadiusLow, v.mapRadiusHigh, v.mapRadiusSteps,
                                    v.mapLayers, v.mapRingPoints);
             v.sceneScale = 5.0f;
             v.energyMapMode = 1; v.flatMapMode = 1; c.flatMap = 1;
         }},
        // Particle spheres a few pixels across: the cached form hands over only the
        // triangles that can reach a pixel centre.
        {"1415 spheres at the start-up scale", [&](ViewState& v) {
             v.currentCluster = load(spheres);
             v.sceneScale = 5.0f;
             v.rotX = 20; v.rotY = 30; v.rotZ = 7;
             setOn(*v.currentCluster, 3, 0);
         }},
        {"big spheres, shifted", [&](ViewState& v) {
             v.currentCluster = load(small);
             v.sceneScale = 8.0f;
             v.transX = 3.3f; v.transY = -1.7f; v.transZ = -90.0f;
             v.rotX = -35; v.rotY = 50;
             setOn(*v.currentCluster, 7, 0);
         }},
        // Spheres that reach past the near plane are drawn whole.
        {"spheres at the near plane", [&](ViewState& v) {
             v.currentCluster = load(small);
             v.transZ = -40.0f;
             v.rotY = 15;
         }},
        {"large cluster, cubes", [&](ViewState& v) {
             v.currentCluster = load(large);
             v.sceneScale = 8.0f;
             v.rotX = 10; v.rotY = 35;
             setOn(*v.currentCluster, 5, 0);
             setOn(*v.currentCluster, 17, 0);
         }},
        {"large wire, overlay sites", [&](ViewState& v) {
             v.currentCluster = load(large);
             v.overlayCluster = load(overlay);
             searchGrowthSites(*v.overlayCluster);
             v.sceneScale = 8.0f;
             v.displayMode = 0;
         }},
        // Lit solid shapes: whole spheres with their normals in both forms, wire spheres
        // and bonds flat.
        {"shaded spheres, overlay", [&](ViewState& v) {
             v.currentCluster = load(small);
             v.overlayCluster = load(overlay);
             v.shadedSpheres = 1;
             v.rotX = 25; v.rotY = -40;
             setOn(*v.currentCluster, 3, 0);
         }},
        {"shaded cubes and small spheres", [&](ViewState& v) {
             v.currentCluster = load(large);
             v.overlayCluster = load(overlay);
             v.shadedSpheres = 1;
             v.sceneScale = 8.0f;
             v.rotX = 10; v.rotY = 35;
             setOn(*v.currentCluster, 5, 0);
         }},
    };
    for (size_t k = 0; k < scenes.size(); ++k) failures += compareScene(scenes[k], static_cast<int>(k));
    std::printf("%s\n", failures == 0 ? "all frames match" : "frames differ");
    std::fflush(stdout);
    std::exit(failures == 0 ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    saveFrames = argc > 1 && std::string(argv[1]) == "--save";
    runInViewerWindow(kSize, run);
    return 1;
}
