// Edit mode 1 (selection: the squared-distance window, whole shells and the index
// ranges of a shell) and edit mode 2 (the overlay cluster against the current one).

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "analysis/Geometry.h"
#include "analysis/GrowthSites.h"
#include "analysis/Neighbours.h"
#include "analysis/Shells.h"
#include "analysis/Switches.h"
#include "records/RecordService.h"
#include "viewer/Picking.h"
#include "viewer/Commands.h"
#include "viewer/EditCommands.h"
#include "workflows/Workflows.h"

using cluster::Cluster;
using cluster::ClusterWriteRequest;
using cluster::kBestEnergyCount;

namespace viewer {

using analysis::buildNeighbours;
using analysis::buildNeighboursPairwise;
using analysis::centre;
using analysis::orientParticleUp;
using analysis::rotateAboutCentre;
using analysis::rotateAll;
using analysis::searchGrowthSites;
using analysis::setOn;
using analysis::shellsBySphere;
using analysis::shellsBySphereQuiet;
using analysis::shellsFromLatticeCore;
using analysis::shellsFromStructuralCentre;
using analysis::translate;

using view::ViewState;

namespace {

// Switches the particles from r.in up to but not including r.fi; a range of 3 to 7 touches indices
// 3, 4, 5 and 6. The fit test comes first so that a range that does not suit this cluster's
// particle count changes nothing at all, rather than being switched in part.
void switchRange(Cluster& c, const ShellRange& r, int on)
{
    if (!rangeFits(r, c.particleCount)) return;
    for (int i = r.in; i < r.fi; ++i) setOn(c, i, on);
}

// Maps 0 to 1 and 1 to 0, so a setting kept at these two values flips with each press.
int toggled(int value) { return (value + 1) % 2; }

}  // namespace

// Looks up the index range of shell c and hands it to switchRange. The range is printed before it
// is tested against the cluster, so the console line also appears for a shell that does not fit
// and switches nothing. Without a current cluster nothing is printed.
void switchFCRange(ViewState& v, int c, int on)
{
    Cluster* k = v.currentCluster.get();
    if (!k) return;
    const ShellRange r = fcRange(c);
    std::printf("Capa=%d in_FC=%d fi_FC=%d\n", c, r.in, r.fi);
    std::fflush(stdout);
    switchRange(*k, r, on);
}

// Same path as switchFCRange, but with the bounds from icRange, so the same shell number can stand
// for other particle indices.
void switchICRange(ViewState& v, int c, int on)
{
    Cluster* k = v.currentCluster.get();
    if (!k) return;
    const ShellRange r = icRange(c);
    std::printf("Capa=%d in_IC=%d fi_IC=%d\n", c, r.in, r.fi);
    std::fflush(stdout);
    switchRange(*k, r, on);
}

// Switches off shells 2 up to shellMax - 1 and leaves shell 1 and shell shellMax as they are. With
// shellMax 5 it handles 2, 3 and 4; with shellMax 2 or less the loop does not run.
void switchFCRangesBelow(ViewState& v)
{
    if (!v.currentCluster) return;
    for (int c = 2; c < v.currentCluster->shellMax; ++c) switchFCRange(v, c, 0);
}

// ---- table 1 ---------------------------------------------------------------------------

namespace {

// The window, reset and selection keys work on the view alone and so act without a cluster; keys
// that change the current cluster directly test c first.
void table1Key(ViewState& v, int key, int x, int y)
{
    Cluster* c = v.currentCluster.get();
    switch (key) {
    // Capitals widen the window and small letters narrow it, each by 0.5 at one end: from 0 to 90,
    // C gives -0.5 to 90 and d gives 0 to 89.5.
    case 'C': v.windowLow -= 0.5f; break;
    case 'c': v.windowLow += 0.5f; break;
    case 'D': v.windowHigh += 0.5f; break;
    case 'd': v.windowHigh -= 0.5f; break;
    case 'F':
    case 'f':
        // The view's value is flipped and then copied, not flipped in each cluster, so both
        // clusters end up equal even if they differed before.
        v.flatMapMode = toggled(v.flatMapMode);
        if (c) c->flatMap = v.flatMapMode;
        if (v.overlayCluster) v.overlayCluster->flatMap = v.flatMapMode;
        break;
    case 'G':
        if (c) c->shellMax += 1;
        break;
    case 'g':
        if (c) c->shellMax -= 1;
        break;
    case 'H': switchShellOn(v); break;
    case 'h': switchShellOff(v); break;
    case 'I':
        // Keys I, i, J and j act on the shell numbered shellMax, so G and g choose which shell
        // they switch.
        if (c) switchFCRange(v, c->shellMax, 1);
        break;
    case 'i':
        if (c) switchFCRange(v, c->shellMax, 0);
        break;
    case 'J':
        if (c) switchICRange(v, c->shellMax, 1);
        break;
    case 'j':
        if (c) switchICRange(v, c->shellMax, 0);
        break;
    case 'k': switchFCRangesBelow(v); break;
    case 'R':
    case 'r':
        v.x_sph = v.y_sph = v.z_sph = 0;
        v.rotX = v.rotY = v.rotZ = 0;
        v.windowLow = 0;
        v.windowHigh = 90;
        v.selected = -1;
        break;
    case 'A':
    case 'a': v.selected = -1; break;
    case 'o':
        if (c) buildNeighboursPairwise(*c);
        break;
    case 'p':
        if (c) shellsBySphere(*c);
        break;
    case 't': pickToggle(v, x, y); break;
    default: break;
    }
}

}  // namespace

void table1(ViewState& v, int key, int x, int y)
{
    // Only the low byte of the key code is compared with the letters; 0x163, for example, is
    // handled as 0x63, which is 'c'.
    table1Key(v, key & 0xFF, x, y);
    applySelectionWindow(v);   // after every key, listed or not
}

// ---- table 2 ---------------------------------------------------------------------------

namespace {

constexpr double kFifthTurn = 1.25663706143592;      // 2 pi / 5
constexpr double kOneDegree = 0.01745329251994;
constexpr double kQuarterTurn = 1.5707963267948966;
constexpr double kNudge = 0.01;

// The particle number that the keys @ ! # $ % ^ & * ( ) 1 turn upward; 0 for other keys.
int orientKeyParticle(int key)
{
    // Zero can mean "not an orientation key" because the particle numbers here start at 1. Number
    // 11 has no key: ')' gives 10 and '1' gives 12.
    switch (key) {
    case '@': return 2;
    case '!': return 1;
    case '#': return 3;
    case '$': return 4;
    case '%': return 5;
    case '^': return 6;
    case '&': return 7;
    case '*': return 8;
    case '(': return 9;
    case ')': return 10;
    case '1': return 12;
    default: return 0;
    }
}

// Keys e F f G g: the next half-space filter setting, into both clusters.
void cycleClip(ViewState& v, int& setting, int Cluster::*field)
{
    // Steps 0, 1, 2 and back to 0. The count is kept in the view and written over the field in
    // both clusters, so a cluster that held another value joins the common setting at the next
    // press.
    setting = (setting + 1) % 3;
    if (v.currentCluster) (*v.currentCluster).*field = setting;
    if (v.overlayCluster) (*v.overlayCluster).*field = setting;
}

// Clears the view's counters only. After it, the first press of e, f or g writes 1 to both
// clusters, whatever filter they held.
void resetClipSettings(ViewState& v)
{
    v.clipXSetting = v.clipYSetting = v.clipZSetting = 0;
    v.centreCount = 0;
}

void recentreOnLattice(Cluster& c)
{
    centre(c);
    shellsFromLatticeCore(c);
    c.clipX = c.clipY = c.clipZ = 0;
}

// Keys P and p: re-analyse the overlay, then the current cluster when it is within the
// size the analysis is meant for.
void reanalyse(ViewState& v, bool pairwise)
{
    // Either way the neighbours are rebuilt before the shells; the flag picks the pair of
    // routines, true for P and false for p.
    auto run = [pairwise](Cluster& c) {
        if (pairwise) {
            buildNeighboursPairwise(c);
            shellsBySphereQuiet(c);
        } else {
            buildNeighbours(c);
            shellsFromStructuralCentre(c);
        }
    };
    // The size limit applies to the current cluster alone; the overlay is analysed at any size.
    if (v.overlayCluster) run(*v.overlayCluster);
    if (v.currentCluster && v.currentCluster->particleCount < kBestEnergyCount) run(*v.currentCluster);
}

// Key w: the overlay in its new position (all particles), then the switched-on part of
// the current cluster as the cut of the lattice. Each name line follows its written file;
// a file that cannot be written is reported instead and the viewer goes on.
void saveBothClusters(ViewState& v)
{
    char name[64];
    std::string why;
    if (Cluster* o = v.overlayCluster.get()) {
        const std::string record = records::recordFileIn(".", o->particleCount);
        if (o->writeFileReporting(record, ClusterWriteRequest::recordFile(), &why))
            std::printf("File in new position =>%s\n", record.c_str());
        else
            std::printf("%s\n", why.c_str());
        std::fflush(stdout);
    }
    if (Cluster* k = v.currentCluster.get()) {
        // Named by the number of switched-on particles, not by the cluster's size, and padded to
        // three digits: 38 gives da038.015, and 1000 gives da1000.015.
        std::snprintf(name, sizeof name, "da%3.3d.015", k->onCount);
        if (k->writeFileReporting(name, ClusterWriteRequest::workFile("Latice", {0.0, 0.0, 0.0}, 0.0), &why))
            std::printf("Escribo cluster inicial (corte) de la latice ->%s\n", name);
        else
            std::printf("%s\n", why.c_str());
        std::fflush(stdout);
    }
}

void table2Key(ViewState& v, int key, int x, int y)
{
    Cluster* o = v.overlayCluster.get();
    Cluster* k = v.currentCluster.get();
    // These keys are dealt with before the switch and return even when there is no overlay, so '1'
    // never reaches the cases below.
    if (const int n = orientKeyParticle(key)) {
        if (o) orientParticleUp(*o, n);
        return;
    }
    switch (key) {
    case '2':
        if (o) rotateAll(*o, kFifthTurn, 2);
        break;
    case '3':
        if (o) rotateAll(*o, -kFifthTurn, 2);
        break;
    case 'X':
        if (o) rotateAboutCentre(*o, '2', kOneDegree);
        break;
    case 'x':
        if (o) rotateAboutCentre(*o, '1', kOneDegree);
        break;
    case 'Y':
        if (o) rotateAboutCentre(*o, '4', kOneDegree);
        break;
    case 'y':
        if (o) rotateAboutCentre(*o, '3', kOneDegree);
        break;
    case 'Z':
        if (o) rotateAboutCentre(*o, '6', kOneDegree);
        break;
    case 'z':
        if (o) rotateAboutCentre(*o, '5', kOneDegree);
        break;
    case 'H':
        // H shares its rotation code with Z and h shares its code with X, at ninety times the
        // angle, so h does not undo H.
        if (o) rotateAboutCentre(*o, '6', kQuarterTurn);
        break;
    case 'h':
        if (o) rotateAboutCentre(*o, '2', kQuarterTurn);
        break;
    case 'I':
        if (o) translate(*o, -kNudge, 0, 0);
        break;
    case 'i':
        if (o) translate(*o, kNudge, 0, 0);
        break;
    case 'J':
        if (o) translate(*o, 0, -kNudge, 0);
        break;
    case 'j':
        if (o) translate(*o, 0, kNudge, 0);
        break;
    case 'K':
        if (o) translate(*o, 0, 0, -kNudge);
        break;
    case 'k':
        if (o) translate(*o, 0, 0, kNudge);
        break;
    case 'A':
        // For the overlay (A, B) and the current cluster (C, D) alike, capitals widen the shell
        // range by one at one end and small letters narrow it.
        if (o) o->shellMin -= 1;
        break;
    case 'a':
        if (o) o->shellMin += 1;
        break;
    case 'B':
        if (o) o->shellMax += 1;
        break;
    case 'b':
        if (o) o->shellMax -= 1;
        break;
    case 'C':
        if (k) k->shellMin -= 1;
        break;
    case 'c':
        if (k) k->shellMin += 1;
        break;
    case 'D':
        if (k) k->shellMax += 1;
        break;
    case 'd':
        if (k) k->shellMax -= 1;
        break;
    case 'e': cycleClip(v, v.clipXSetting, &Cluster::clipX); break;
    case 'F':
    case 'f': cycleClip(v, v.clipYSetting, &Cluster::clipY); break;
    case 'G':
    case 'g': cycleClip(v, v.clipZSetting, &Cluster::clipZ); break;
    case 'R': resetClipSettings(v); break;   // the clusters keep their own filters
    case 'r':
        // Unlike R, this key also clears the filters inside both clusters, through
        // recentreOnLattice, so they agree with the view's zeroed counters.
        resetClipSettings(v);
        v.fac_exp_comp = 1.0;
        v.sceneScale = 5.0f;
        if (o) recentreOnLattice(*o);
        if (k) recentreOnLattice(*k);
        break;
    case '4': pickOverlayAlign(v, x, y); break;
    case 't':
        if (o) pickOverlayCentre(v, x, y);
        break;
    case 'T': pickToggle(v, x, y); break;
    case 'O': moveOverlayToCentroid(v); break;
    case 'W':
        if (o) alignOverlayOnSelection(v);
        break;
    case '5': v.uniformColour = toggled(v.uniformColour); break;
    case 'L':
        if (o) searchGrowthSites(*o);
        break;
    case 'l':
        if (o) shellsFromLatticeCore(*o);
        break;
    case 'P': reanalyse(v, true); break;
    case 'p': reanalyse(v, false); break;
    case 'o':
        // The opened cluster replaces (and releases) the overlay; a cancelled dialog or
        // a file that cannot be loaded leaves the overlay as it was.
        if (std::unique_ptr<Cluster> opened = openClusterDialog(v)) {
            // The assignment destroys the former overlay, so the pointer o taken at the top no
            // longer refers to a live cluster; code added after this line must read
            // v.overlayCluster again.
            v.overlayCluster = std::move(opened);
            v.centreCount = 0;
        }
        break;
    case 'w': saveBothClusters(v); break;
    // M and E need no test here because both workflows return at once when either cluster is
    // absent.
    case 'M': workflows::matchingDistanceReport(v); break;
    case 'E': workflows::latticeComparison(v); break;
    case 'm':
        // The workflow itself checks for the current cluster. Key m stops when that cluster has
        // fewer particles than the overlay and writes the cut in index order; key 6 omits this
        // size check and writes the paired sites in the overlay's order.
        if (o) workflows::matchingByPotential(v);
        break;
    case '6':
        if (o) workflows::matchingByPotentialOrdered(v);
        break;
    default: break;   // keys not listed do nothing
    }
}

}  // namespace

// Masks the key as table1 does, but does not reapply the selection window afterwards.
void table2(ViewState& v, int key, int x, int y) { table2Key(v, key & 0xFF, x, y); }

}  // namespace viewer
