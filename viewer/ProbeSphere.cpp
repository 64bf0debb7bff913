#include "viewer/ProbeSphere.h"

#include <cmath>
#include <cstdio>

#include "analysis/Shells.h"
#include "analysis/Switches.h"
#include "view/HookCalls.h"

using cluster::Cluster;
using cluster::kBestEnergyCount;

namespace viewer {

using analysis::setAllOn;
using analysis::setOn;
using analysis::shellsFromOnCentroid;
using analysis::tryReadOffList;

using view::callChooseFile;
using view::ViewState;

// Every particle is switched on first, so the result depends only on the sphere and on
// keepOutsideSphere. A particle exactly on the sphere counts as inside.
void applyProbeSphere(ViewState& v)
{
    if (!v.currentCluster) return;
    Cluster& c = *v.currentCluster;
    const Point3 centre{v.x_sph, v.y_sph, v.z_sph};
    for (int i = 0; i < c.particleCount; ++i) {
        setOn(c, i, 1);
        const double d = std::sqrt(squaredDistance(centre, c.positions[i]));
        const bool inside = d <= v.r_sph;
        if ((inside && v.keepOutsideSphere == 1) || (!inside && v.keepOutsideSphere == 0))
            setOn(c, i, 0);
    }
    v.vOn = c.onCount;
}

void probeSphereToCentroid(ViewState& v)
{
    if (!v.currentCluster) return;
    const Cluster& c = *v.currentCluster;
    Point3 s;
    v.vOn = 0;
    for (int i = 0; i < c.particleCount; ++i) {
        if (c.onFlag[i] != 1) continue;
        s += c.positions[i];
        v.vOn += 1;
    }
    if (v.vOn > 0) s = s / v.vOn;
    v.x_sph = s.x;
    v.y_sph = s.y;
    v.z_sph = s.z;
}

// Centres the sphere on the switched-on particles and grows (never shrinks) its radius
// until it encloses them; the drift step points from the origin to the new centre.
void fitProbeSphere(ViewState& v)
{
    if (!v.currentCluster) return;
    probeSphereToCentroid(v);
    const double length = std::sqrt(v.x_sph * v.x_sph + v.y_sph * v.y_sph + v.z_sph * v.z_sph);
    if (length > 0.0) {
        v.driftStep[0] = static_cast<float>(v.x_sph / length * 0.05);
        v.driftStep[1] = static_cast<float>(v.y_sph / length * 0.05);
        v.driftStep[2] = static_cast<float>(v.z_sph / length * 0.05);
    }
    const Cluster& c = *v.currentCluster;
    const Point3 centre{v.x_sph, v.y_sph, v.z_sph};
    for (int i = 0; i < c.particleCount; ++i) {
        if (c.onFlag[i] != 1) continue;
        const double d = std::sqrt(squaredDistance(centre, c.positions[i]));
        if (d > v.r_sph) v.r_sph = d;
    }
}

void switchAllOn(ViewState& v)
{
    if (!v.currentCluster) return;
    Cluster& c = *v.currentCluster;
    setAllOn(c);
    v.vOn = c.particleCount;
    shellsFromOnCentroid(c);
}

// The whole chosen path is used (a shortened path would name another file).
void loadSwitchOffList(ViewState& v)
{
    if (!v.currentCluster) return;
    const std::optional<std::string> path = callChooseFile("LJ*.*");
    if (!path) return;
    Cluster& c = *v.currentCluster;
    // A list that cannot be read is reported and the switches stay as they were.
    if (!tryReadOffList(c, *path)) {
        std::printf("Error al abrir el archivo %s\n", path->c_str());
        std::fflush(stdout);
        return;
    }
    v.vOn = c.onCount;
    v.pt = 0.0;
    if (c.particleCount < kBestEnergyCount) v.pt = c.PotLj();
    std::printf("pt=%f \n", v.pt);
    std::fflush(stdout);
}

}  // namespace viewer
