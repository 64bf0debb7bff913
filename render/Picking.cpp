#include "render/Picking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/FolderLock.h"
#include "platform/Platform.h"
#include "render/Hooks.h"
#include "render/PickMath.h"
#include "render/ProbeSphere.h"

// ---- shells from picked centres ------------------------------------------------------------

// Numbers the shells level by level from the particles with capa 0 (already marked
// visited): each particle of level L passes L + 1 to its unvisited neighbours, at most the
// first 12 of its list. Particles numbered in a pass are expanded only in the next one.
// shellMax becomes the level of the first pass that numbers nobody.
static void layerFromCentres(Cluster& c, Array<int>& visited)
{
    const int n = c.particleCount;
    for (int level = 0;; ++level) {
        int numbered = 0;
        for (int j = 0; j < n; ++j) {
            if (c.capa[j] != level) continue;
            const int count = std::min(12, c.neighbourCount[j + 1]);
            for (int k = 1; k <= count; ++k) {
                const int m = c.neighbours[j + 1][k] - 1;
                if (visited[m]) continue;
                c.capa[m] = level + 1;
                visited[m] = 1;
                ++numbered;
            }
        }
        if (numbered == 0) {
            c.shellMax = level;
            return;
        }
    }
}

void Cluster::shellsFromCentre(int a)
{
    if (neighboursBuilt == 0) buildNeighbours();
    Array<int> visited;
    visited.SetBounds(std::max(particleCount, 1), 0);
    for (int i = 0; i < particleCount; ++i) capa[i] = 99;
    capa[a] = 0;
    visited[a] = 1;
    hasCentre = 1;
    centrePoint = position(a);
    layerFromCentres(*this, visited);
}

void Cluster::toggleCentre(int a)
{
    if (neighboursBuilt == 0) buildNeighbours();
    Array<int> visited;
    visited.SetBounds(std::max(particleCount, 1), 0);
    for (int i = 0; i < particleCount; ++i) {
        if (capa[i] == 0) {
            visited[i] = 1;
        } else {
            capa[i] = 99;
        }
    }
    if (capa[a] != 0) {
        capa[a] = 0;
        visited[a] = 1;
    } else {
        capa[a] = 99;
        visited[a] = 0;
    }
    layerFromCentres(*this, visited);
}

// Turns the cluster about its coordinate origin so that the direction from particle b to
// particle a points along +y. Each step recomputes the direction from the positions the
// previous step left: about y into the y-z plane, about x onto +y, then about y once more
// for what rounding left over. The turn about x is made whenever the direction has a y or
// a z part; made only for a y part, a direction in the x-z plane would end along x or z.
void Cluster::alignDirection(int a, int b)
{
    auto direction = [&] {
        const Point3 pa = position(a);
        const Point3 pb = position(b);
        return Point3{pa.x - pb.x, pa.y - pb.y, pa.z - pb.z};
    };
    Point3 d = direction();
    if (d.x != 0.0) rotateAll(std::atan2(d.x, d.z), 2);
    d = direction();
    if (d.y != 0.0 || d.z != 0.0) rotateAll(std::atan2(d.z, d.y), 1);
    d = direction();
    if (d.z != 0.0) rotateAll(std::atan2(-d.z, d.x), 2);
}

// ---- hit test -------------------------------------------------------------------------------

static PickMatrices defaultPickMatrices()
{
    PickMatrices m;
    perspectiveMatrix(45.0, 1.0, 1.0, 425.0, m.projection);
    return m;
}

std::function<PickMatrices()>& pickMatricesSource()
{
    static std::function<PickMatrices()> source = defaultPickMatrices;
    return source;
}

int hitTest(const Cluster& c, int x, int y, const PickMatrices& m)
{
    const double wy = static_cast<double>(m.viewport[3] - y - 1);
    Point3 nearPoint, farPoint;
    if (!unProject(x, wy, 0.0, m.modelView, m.projection, m.viewport, nearPoint)) return -1;
    if (!unProject(x, wy, 1.0, m.modelView, m.projection, m.viewport, farPoint)) return -1;
    const double depth = farPoint.z - nearPoint.z;
    if (depth == 0.0) return -1;
    for (int v = 0; v < c.particleCount; ++v) {
        if (!c.inShellRange(v)) continue;
        const double t = (c.eyeZ[v] - nearPoint.z) / depth;
        const double rx = t * farPoint.x;
        const double ry = t * farPoint.y;
        const double dx = rx - c.eyeX[v];
        const double dy = ry - c.eyeY[v];
        if (dx * dx + dy * dy < 4.0) return v;
    }
    return -1;
}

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
    c.setOn(hit, c.onFlag[hit] >= 1 ? 0 : 1);
    v.selected = (v.selected + 1) % 3;
    if (v.Menu == 2) {
        v.alignPending = 1;
        v.selected = 0;
    }
    v.selPoints[v.selected] = hit;
    const Point3 p = c.position(hit);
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
        c.shellsFromCentre(index);
    } else {
        c.toggleCentre(index);
    }
    v.centreCount += 1;
    const Point3 p = c.position(index);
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
    o.alignDirection(hit, v.overlayCentreParticle);
    const Point3 p = o.position(hit);
    std::printf("pto=%d V=%3.3d capa=%d flg=%d\n", v.selected + 1, hit, o.capa[hit], o.onFlag[hit]);
    std::printf("V=%3.3d [%f %f %f]\n", hit, p.x, p.y, p.z);
    flushConsole();
}

// ---- selection window -------------------------------------------------------------------------

void applySelectionWindow(ViewState& v)
{
    if (v.selected < 0 || !v.currentCluster) return;
    Cluster& c = *v.currentCluster;
    const int last = std::min(v.selected, 2);
    float cx = 0.0f, cy = 0.0f, cz = 0.0f;
    for (int k = 0; k <= last; ++k) {
        const Point3 p = c.position(v.selPoints[k]);
        cx += p.x;
        cy += p.y;
        cz += p.z;
    }
    cx /= (last + 1);
    cy /= (last + 1);
    cz /= (last + 1);
    const Point3 centre{cx, cy, cz};
    const int shell = c.capa[v.selPoints[0]];
    for (int i = 0; i < c.particleCount; ++i) {
        const double d2 = squaredDistance(centre, c.positions[i]);
        const int s = c.capa[i];
        if (s > shell || (s == shell && (d2 < v.windowLow || d2 > v.windowHigh))) c.setOn(i, 0);
    }
    v.vOn = c.onCount;
}

// ---- moving the overlay ----------------------------------------------------------------------

void moveOverlayToCentroid(ViewState& v)
{
    if (!v.currentCluster || !v.overlayCluster) return;
    probeSphereToCentroid(v);
    v.overlayCluster->translate(v.x_sph, v.y_sph, v.z_sph);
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
    c.setOn(d, c.onFlag[d] >= 1 ? 0 : 1);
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
    const Point3 target = c.position(d);
    const Point3 from = o.position(centre);
    o.translate(target.x - from.x, target.y - from.y, target.z - from.z);
}

// ---- adding a particle --------------------------------------------------------------------------

void addParticleAtSelection(ViewState& v)
{
    if (v.selected < 0 || !v.currentCluster) return;
    Cluster& c = *v.currentCluster;
    const int last = std::min(v.selected, 2);
    for (int k = 0; k <= last; ++k) c.setOn(v.selPoints[k], 1);
    const Point3 p0 = c.position(v.selPoints[0]);
    float qx = p0.x, qy = p0.y, qz = p0.z;
    if (last == 0) {
        qy += 1.0f;
    } else {
        for (int k = 1; k <= last; ++k) {
            const Point3 p = c.position(v.selPoints[k]);
            qx += p.x;
            qy += p.y;
            qz += p.z;
        }
        qx /= (last + 1);
        qy /= (last + 1);
        qz /= (last + 1);
    }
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
    if (!c.writeFileWithParticle("da000.txt", qx, qy, qz, &why)) {
        std::printf("%s\n", why.c_str());
        std::fflush(stdout);
        return;
    }
    // The cluster with the added particle replaces the current one only once it has
    // been read whole; a work file that cannot be read back is reported and the current
    // cluster stays.
    std::unique_ptr<Cluster> read = Cluster::tryRead("da000.txt", why);
    if (!read && why.rfind(Cluster::kNoMemoryWhy, 0) == 0) {
        std::printf("\n******No hay memoria para crear Cluster %d******'n", v.currentCount);
        hooks().quitProgram(0);
        return;
    }
    if (!read) {
        std::printf("%s\n", why.c_str());
        std::fflush(stdout);
        return;
    }
    v.currentCluster = std::move(read);
    Cluster* fresh = v.currentCluster.get();
    v.currentCount = fresh->particleCount;
    v.pt = fresh->PotLj();
    v.selected = -1;
}
