// Edit modes 0 and 3: the general working tables for the current cluster. Table 3 is
// table 0 without the keys % ( 8 5 6 7 and with its own # 3 P W.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "analysis/Geometry.h"
#include "analysis/Neighbours.h"
#include "analysis/ProbeMapPoints.h"
#include "analysis/Shells.h"
#include "analysis/Switches.h"
#include "viewer/Picking.h"
#include "viewer/ProbeSphere.h"
#include "viewer/Commands.h"
#include "viewer/EditCommands.h"
#include "view/HookCalls.h"
#include "viewer/Playback.h"

using cluster::Cluster;
using cluster::ClusterWriteRequest;

namespace viewer {

using analysis::adoptShellData;
using analysis::centre;
using analysis::computeBoundingRadius;
using analysis::moveOriginToParticle;
using analysis::orientParticleUp;
using analysis::radialShells;
using analysis::sampleShellEnergyRange;
using analysis::scale;
using analysis::setOn;
using analysis::shellData;
using analysis::shellsBySphere;
using analysis::shellsFromOnCentroid;
using analysis::shellsFromStructuralCentre;
using analysis::standardOrientation;

using view::callSetIdleActive;
using view::resetView;
using view::ViewState;

void switchShellOff(ViewState& v)
{
    Cluster* c = v.currentCluster.get();
    if (!c) return;
    for (int i = 0; i < c->particleCount; ++i)
        if (c->capa[i] == c->shellMax) setOn(*c, i, 0);
}

void switchShellOn(ViewState& v)
{
    Cluster* c = v.currentCluster.get();
    if (!c) return;
    for (int i = 0; i < c->particleCount; ++i)
        if (c->capa[i] == c->shellMax) setOn(*c, i, 1);
}

void driftProbeSphere(ViewState& v, int k)
{
    v.x_sph += k * static_cast<double>(v.driftStep[0]);
    v.y_sph += k * static_cast<double>(v.driftStep[1]);
    v.z_sph += k * static_cast<double>(v.driftStep[2]);
    applyProbeSphere(v);
}

namespace {

enum class Table { zero, three };

int toggled(int value) { return (value + 1) % 2; }
int cycled(int value) { return (value + 1) % 4; }

// Radii of the probe-energy shell spheres around a cluster of bounding radius r (key 3).
// Table 0 sizes them to the cluster's extent in steps; table 3 samples from just inside
// the surface out to two and a half radii.
void shellSphereRadii(double r, Table t, double& low, double& high)
{
    if (t == Table::zero) {
        low = r - 0.1;
        high = r + 0.5;
        if (r > 1) high = r + 1.5;
        if (r > 4) high = r + 3;
        if (r > 5) high = r + 3.5;
        if (r > 6) {
            low = 0.75 * r;
            high = 1.25 * r;
        }
    } else {
        low = r - 0.5;
        high = 2.5 * r;
    }
}

// Probe-energy shell spheres around the centred cluster (key 3).
void sampleShellSpheres(ViewState& v, Cluster& c, Table t)
{
    centre(c);
    if (t == Table::three) v.uniformColour = 1;
    double low, high;
    shellSphereRadii(computeBoundingRadius(c), t, low, high);
    v.mapRadiusLow = static_cast<float>(low);
    v.mapRadiusHigh = static_cast<float>(high);
    sampleShellEnergyRange(c, v.mapRadiusLow, v.mapRadiusHigh, v.mapRadiusSteps, v.mapLayers,
                           v.mapRingPoints);
}

// The grid's shades refer to the range of the last shell sampling. A cluster that has
// had none still holds the start values (0, 0), against which nearly every grid point
// of a large cluster would be a full-size sphere; it gets the range that key 3 samples
// for it (table 0's radii), without changing the shell map's own settings.
void sampleGridReference(const ViewState& v, Cluster& c)
{
    if (c.pot_MIN_energy != 0.0 || c.potMaxEnergy != 0.0) return;
    double low, high;
    shellSphereRadii(computeBoundingRadius(c), Table::zero, low, high);
    sampleShellEnergyRange(c, static_cast<float>(low), static_cast<float>(high), v.mapRadiusSteps,
                           v.mapLayers, v.mapRingPoints);
}

// Key W: the switched-on particles, named after their count.
void saveSwitchedOn(Cluster& c, Table t)
{
    char name[64];
    std::snprintf(name, sizeof name, t == Table::zero ? "da%3.3d.018" : "da%3.3d.015", c.onCount);
    // The file's name line announces a file that exists: it is printed once the file is
    // written. A file that cannot be written is reported and the viewer goes on.
    std::string why;
    if (c.writeFileReporting(name, ClusterWriteRequest::workFile("noLat", {0.0, 0.0, 0.0}, 0.0), &why))
        std::printf("%s%s\n",
                    t == Table::zero ? "File of the particles on in new position ->" : "File with particles on =>",
                    name);
    else
        std::printf("%s\n", why.c_str());
    std::fflush(stdout);
}

// Key 7: the current cluster takes over the shells and neighbour lists of another file.
void adoptShellsFromFile(ViewState& v)
{
    std::unique_ptr<Cluster> donor = openClusterDialog(v);
    if (donor && v.currentCluster) {
        adoptShellData(*v.currentCluster, shellData(*donor));
        v.dsp_wire_flag = 2;
    }
}   // the donor cluster is released here

void togglePlayback(ViewState& v, Table t)
{
    if (t == Table::zero && !v.currentFrames.positions.empty()) {
        // The current cluster came from a file of several frames: P plays them from the
        // first, with no prompt; P again (also during a sequence) stops.
        const bool playing = v.playbackMode == 1 || v.playbackMode == ViewState::kFramePlayback;
        v.playbackMode = playing ? 0 : ViewState::kFramePlayback;
        v.playbackStep = 0;
    } else if (t == Table::zero) {
        // A trajectory (2) becomes a sequence; frames forgotten while they played (another
        // file opened) stop, as a sequence does.
        const bool playing = v.playbackMode == 1 || v.playbackMode == ViewState::kFramePlayback;
        v.playbackMode = playing ? 0 : 1;
        if (v.playbackMode == 1) promptSequence(v);
    } else if (v.playbackMode != 0) {
        v.playbackMode = 0;
    } else {
        v.playbackMode = 2;
        promptTrajectory(v);
    }
    callSetIdleActive(v.playbackMode != 0);
}

// Keys J j K k L l M m: radius and centre steps, then the sphere is applied again.
void stepProbeSphere(ViewState& v, int key)
{
    const double centreStep = v.sphereSteps[0];
    const double radiusStep = v.sphereSteps[1];
    switch (key) {
    case 'J': v.r_sph += radiusStep; break;
    case 'j':
        v.r_sph -= radiusStep;
        if (v.r_sph < 0) v.r_sph = 0;
        break;
    case 'K': v.x_sph -= centreStep; break;
    case 'k': v.x_sph += centreStep; break;
    case 'L': v.y_sph -= centreStep; break;
    case 'l': v.y_sph += centreStep; break;
    case 'M': v.z_sph -= centreStep; break;
    case 'm': v.z_sph += centreStep; break;
    default: return;
    }
    applyProbeSphere(v);
}

// The keys only table 0 has (% ( 8 5 6 7) and the four it has in its own form (# 3 P W).
// Returns false when the key is not one of them.
bool tableOnlyKey(ViewState& v, Table t, int key, int x, int y)
{
    Cluster* c = v.currentCluster.get();
    switch (key) {
    case '#':
        v.uniformColour = 0;
        if (t == Table::zero) v.energyMapMode = 0;
        return true;
    case '3':
        if (!c) return true;
        sampleShellSpheres(v, *c, t);
        v.energyMapMode = t == Table::zero ? 1 : (v.energyMapMode == 0 ? 1 : 0);
        return true;
    case 'P': togglePlayback(v, t); return true;
    case 'W':
        if (c) saveSwitchedOn(*c, t);
        return true;
    default: break;
    }
    if (t == Table::three) return false;
    switch (key) {
    case '%':
        if (c) shellsFromStructuralCentre(*c);
        v.centreCount = 0;
        return true;
    case '(':
        if (c) {
            v.fac_exp_comp *= 0.9411764705882353;   // 16/17
            scale(*c, v.fac_exp_comp);
        }
        return true;
    case '8':
        if (c) {
            v.fac_exp_comp *= 1.0625;
            scale(*c, v.fac_exp_comp);
        }
        return true;
    case '5':
        if (c) pickCentre(v, x, y);
        return true;
    case '6':
        if (c) pickCentreByNumber(v);
        return true;
    case '7': adoptShellsFromFile(v); return true;
    default: return false;
    }
}

void commonKey(ViewState& v, int key, int x, int y)
{
    Cluster* c = v.currentCluster.get();
    switch (key) {
    case '!': driftProbeSphere(v, +1); break;
    case '"': driftProbeSphere(v, -1); break;
    case '1':
        if (c) standardOrientation(*c);
        break;
    case '2':
        if (c) moveOriginToParticle(*c, 0);
        break;
    case '4':
        if (c) {
            centre(*c);
            v.uniformColour = 1;
            v.energyMapMode = v.energyMapMode == 0 ? 2 : 0;
            v.gridHalfWidth = static_cast<float>(c->shellMax + 1.1);
            if (v.energyMapMode == 2) sampleGridReference(v, *c);
        }
        break;
    case 'A': v.selected = -1; break;
    case 'B':
        if (c) c->showLabels = toggled(c->showLabels);
        break;
    case 'C':
        if (c) c->shellMin -= 1;
        break;
    case 'c':
        if (c) c->shellMin += 1;
        break;
    case 'D':
        if (c) c->shellMax += 1;
        break;
    case 'd':
        if (c) c->shellMax -= 1;
        break;
    case 'E': switchShellOn(v); break;
    case 'e': switchShellOff(v); break;
    case 'F':
        if (c) shellsFromOnCentroid(*c);
        break;
    case 'G': switchAllOn(v); break;
    case 'H': v.showAxes = toggled(v.showAxes); break;
    case 'I':
    case 'i':
        if (c) orientParticleUp(*c, 12);
        break;
    case 'J': case 'j': case 'K': case 'k': case 'L': case 'l': case 'M': case 'm':
        stepProbeSphere(v, key);
        break;
    case 'N':
        fitProbeSphere(v);
        applyProbeSphere(v);
        break;
    case 'O':
        if (c) shellsBySphere(*c);
        break;
    case 'R':
        v.keepOutsideSphere = toggled(v.keepOutsideSphere);
        applyProbeSphere(v);
        break;
    case 'T':
    case 'b':
        if (c) radialShells(*c);
        break;
    case 'X': turnDown(v.rotX, v.rotStep); break;
    case 'x': turnUp(v.rotX, v.rotStep); break;
    case 'Y': turnDown(v.rotY, v.rotStep); break;
    case 'y': turnUp(v.rotY, v.rotStep); break;
    case 'Z': turnDown(v.rotZ, v.rotStep); break;
    case 'z': turnUp(v.rotZ, v.rotStep); break;
    case 'a': addParticleAtSelection(v); break;
    case 'f':
        v.flatMapMode = toggled(v.flatMapMode);
        if (c) c->flatMap = v.flatMapMode;
        break;
    case 'g': loadSwitchOffList(v); break;
    case 'h': v.showGradient = toggled(v.showGradient); break;
    case 'n':
        v.showProbeSphere = toggled(v.showProbeSphere);
        if (v.showProbeSphere == 1) applyProbeSphere(v);
        break;
    case 'o':
        // The opened cluster replaces (and releases) the current one; a cancelled
        // dialog or a file that cannot be loaded leaves the current cluster as it was.
        if (std::unique_ptr<Cluster> opened = openClusterDialog(v, BadFile::report, &v.currentFrames)) {
            v.currentCluster = std::move(opened);
            v.currentCount = v.currentCluster->particleCount;
        }
        break;
    case 'p': v.displayMode = cycled(v.displayMode); break;
    case 'r': resetView(v); break;
    case 't': pickToggle(v, x, y); break;
    case 'w': v.dsp_wire_flag = cycled(v.dsp_wire_flag); break;
    default: break;   // keys not listed do nothing
    }
}

void runTable(ViewState& v, Table t, int key, int x, int y)
{
    key &= 0xFF;
    if (!tableOnlyKey(v, t, key, x, y)) commonKey(v, key, x, y);
}

}  // namespace

void table0(ViewState& v, int key, int x, int y) { runTable(v, Table::zero, key, x, y); }
void table3(ViewState& v, int key, int x, int y) { runTable(v, Table::three, key, x, y); }

}  // namespace viewer
