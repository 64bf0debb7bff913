#include "viewer/Picking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "analysis/Geometry.h"
#include "analysis/Load.h"
#include "analysis/Shells.h"
#include "analysis/Switches.h"
#include "platform/FolderLock.h"
#include "platform/Platform.h"
#include "render/PickMath.h"
#include "view/HookCalls.h"
#include "viewer/ProbeSphere.h"

using cluster::Cluster;

namespace viewer {

using render::hitTest;
using render::pickMatricesSource;

using analysis::alignDirection;
using analysis::position;
using analysis::setOn;
using analysis::shellsFromCentre;
using analysis::toggleCentre;
using analysis::translate;
using analysis::tryLoadCluster;

using view::callQuit;
using view::ViewState;

static int pick(const Cluster& c, int x, int y)
{
    return hitTest(c, x, y, pickMatricesSource()());
}

static void flushConsole()
{
    std::fflush(stdout);
}

// ---- toggle pick ----------------------------------------------------------------------------

void pickToggle(ViewState& v, int x, int y)
{
    if (!v.currentCluster) return;
    Cluster& c = *v.currentCluster;
    const int hit = pick(c, x, y);
    if (hit < 0) return;
    setOn(c, hit, c.onFlag[hit] >= 1 ? 0 : 1);
    v.selected = (v.selected + 1) % 3;
    if (v.Menu == 2) {
        v.alignPending = 1;
        v.selected = 0;
    }
    v.selPoints[v.selected] = hit;
    const Point3 p = position(c, hit);
    std::printf("Cto sel pto=%d V=%3.3d capa=%d flg=%d\n", v.selected + 1, hit, c.capa[hit],
                c.onFlag[hit]);
    std::printf("V=%3.3d [%f %f %f]\n", hit, p.x, p.y, p.z);
    flushConsole();
}

// ---- centre picks ----------------------------------------------------------------------------

// The first centre pick after a reset starts a fresh numbering; later ones add or remove
// a centre. The counter is shared by the current and the overlay cluster.
static void numberFromCentre(ViewState& v, Cluster& c, int index)
{
    if (v.centreCount == 0) {
        shellsFromCentre(c, index);
    } else {
        toggleCentre(c, index);
    }
    v.centreCount += 1;
    const Point3 p = position(c, index);
    std::printf("Centro V=%3.3d [%f %f %f] capa=%d\n", index, p.x, p.y, p.z, c.capa[index]);
    flushConsole();
}

void pickCentre(ViewState& v, int x, int y)
{
    if (!v.currentCluster) return;
    const int hit = pick(*v.currentCluster, x, y);
    if (hit < 0) return;
    v.centreParticle = hit;
    numberFromCentre(v, *v.currentCluster, hit);
}

void pickOverlayCentre(ViewState& v, int x, int y)
{
    if (!v.overlayCluster) return;
    const int hit = pick(*v.overlayCluster, x, y);
    if (hit < 0) return;
    v.overlayCentreParticle = hit;
    numberFromCentre(v, *v.overlayCluster, hit);
}

// Asks for a particle index until one in 0..N-1 is given. Something that is not a number
// repeats the prompt; the end of the input abandons the command (nothing changes).
void pickCentreByNumber(ViewState& v)
{
    if (!v.currentCluster) return;
    Cluster& c = *v.currentCluster;
    const int n = c.particleCount;
    int index = -1;
    while (index < 0 || index > n - 1) {
        std::cout << "Give no. particle (0-" << n - 1 << ") =>" << std::endl;
        bool notNumber = false;
        const std::optional<int> answer = platform::readInt(&notNumber);
        if (answer) {
            index = *answer;
        } else if (!notNumber) {
            return;
        }
    }
    numberFromCentre(v, c, index);
}

void pickOverlayAlign(ViewState& v, int x, int y)
{
    if (!v.overlayCluster) return;
    Cluster& o = *v.overlayCluster;
    const int hit = pick(o, x, y);
    if (hit < 0) return;
    alignDirection(o, hit, v.overlayCentreParticle);
    const Point3 p = position(o, hit);
    std::printf("pto=%d V=%3.3d capa=%d flg=%d\n", v.selected + 1, hit, o.capa[hit], o.onFlag[hit]);
    std::printf("V=%3.3d [%f %f %f]\n", hit, p.x, p.y, p.z);
    flushConsole();
}

// ---- selection window -------------------------------------------------------------------------

// The mean of the selected particles 0..last, summed and divided in single precision as
// the selection commands do.
struct SelectionMean {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

static SelectionMean selectionMean(const Cluster& c, const ViewState& v, int last)
{
    SelectionMean m;
    for (int k = 0; k <= last; ++k) {
        const Point3 p = position(c, v.selPoints[k]);
        m.x += p.x;
        m.y += p.y;
        m.z += p.z;
    }
    m.x /= (last + 1);
    m.y /= (last + 1);
    m.z /= (last + 1);
    return m;
}

void applySelectionWindow(ViewState& v)
{
    if (v.selected < 0 || !v.currentCluster) return;
    Cluster& c = *v.currentCluster;
    const int last = std::min(v.selected, 2);
    const SelectionMean m = selectionMean(c, v, last);
    const Point3 centre{m.x, m.y, m.z};
    const int shell = c.capa[v.selPoints[0]];
    for (int i = 0; i < c.particleCount; ++i) {
        const double d2 = squaredDistance(centre, c.positions[i]);
        const int s = c.capa[i];
        if (s > shell || (s == shell && (d2 < v.windowLow || d2 > v.windowHigh))) setOn(c, i, 0);
    }
    v.vOn = c.onCount;
}

// ---- moving the overlay ----------------------------------------------------------------------

void moveOverlayToCentroid(ViewState& v)
{
    if (!v.currentCluster || !v.overlayCluster) return;
    probeSphereToCentroid(v);
    translate(*v.overlayCluster, v.x_sph, v.y_sph, v.z_sph);
}

// Puts the overlay's single switched-on centre particle (capa 0) onto the selected particle
// of the current cluster. Without exactly one such particle there is no reference point,
// so nothing is moved and one line says so.
void alignOverlayOnSelection(ViewState& v)
{
    if (!v.currentCluster || !v.overlayCluster || v.alignPending != 1) return;
    v.alignPending = 0;
    Cluster& c = *v.currentCluster;
    Cluster& o = *v.overlayCluster;
    const int d = v.selPoints[0];
    setOn(c, d, c.onFlag[d] >= 1 ? 0 : 1);
    int centre = -1;
    int centres = 0;
    for (int i = 0; i < o.particleCount; ++i) {
        if (o.onFlag[i] == 1 && o.capa[i] == 0) {
            if (centres == 0) centre = i;
            ++centres;
        }
    }
    if (centres != 1) {
        std::printf("Overlay has %d switched-on centre particles, not one: not moved\n", centres);
        flushConsole();
        return;
    }
    const Point3 target = position(c, d);
    const Point3 from = position(o, centre);
    translate(o, target.x - from.x, target.y - from.y, target.z - from.z);
}

// ---- adding a particle --------------------------------------------------------------------------

void addParticleAtSelection(ViewState& v)
{
    if (v.selected < 0 || !v.currentCluster) return;
    Cluster& c = *v.currentCluster;
    const int last = std::min(v.selected, 2);
    for (int k = 0; k <= last; ++k) setOn(c, v.selPoints[k], 1);
    // One selected particle: the new one sits one unit above it.
    SelectionMean q = selectionMean(c, v, last);
    if (last == 0) q.y += 1.0f;
    // da000.txt is also the work file of the optimisation round trip: the folder lock
    // keeps another viewer's relaxation in this folder from reading this cluster back as
    // its own, and this one from reading back the other's.
    std::string why;
    platform::FolderLock lock;
    const bool locked = lock.acquire(
        "",
        [] {
            std::printf("*** another relaxation is running in this folder (%s): waiting for it to end\n",
                        platform::kFolderLockFile);
            std::fflush(stdout);
        },
        &why);
    if (!locked) {
        std::printf("*** the folder lock could not be taken (%s): no particle is added\n", why.c_str());
        std::fflush(stdout);
        return;
    }
    // A work file that cannot be written is reported; the current cluster stays.
    if (!c.writeFileWithParticle("da000.txt", q.x, q.y, q.z, &why)) {
        std::printf("%s\n", why.c_str());
        std::fflush(stdout);
        return;
    }
    // The cluster with the added particle replaces the current one only once it has
    // been read whole; a work file that cannot be read back is reported and the current
    // cluster stays.
    std::unique_ptr<Cluster> read = tryLoadCluster("da000.txt", why);
    if (!read && why.rfind(Cluster::kNoMemoryWhy, 0) == 0) {
        std::printf("\n******No hay memoria para crear Cluster %d******'n", v.currentCount);
        callQuit(0);
        return;
    }
    if (!read) {
        std::printf("%s\n", why.c_str());
        std::fflush(stdout);
        return;
    }
    v.currentCluster = std::move(read);
    v.currentCount = v.currentCluster->particleCount;
    v.pt = v.currentCluster->PotLj();
    v.selected = -1;
}

}  // namespace viewer
