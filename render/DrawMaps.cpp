#include <GL/freeglut.h>

#include <iostream>

#include "cluster/Cluster.h"
#include "render/ProbeMapPoints.h"
#include "render/Scene.h"
#include "render/Shapes.h"

namespace {

// A shaded map sphere. Its radius takes one value per energy step, so the shapes are
// built once each. A radius that is 0 in single precision gives a sphere whose vertices
// all coincide, which covers no pixel; the cached form leaves it out.
void mapSphere(double radius)
{
    if (shapeCaching() && static_cast<float>(radius) == 0.0f) return;
    solidSphere(radius, 10, 10);
}

void translateTo(const Cluster& c, float scale, const Point3& p, double flatRadius)
{
    if (c.flatMap == 1) {
        const FlatPoint f = flatProject(static_cast<float>(p.x), static_cast<float>(p.y),
                                        static_cast<float>(p.z), static_cast<float>(flatRadius));
        glTranslatef(scale * f.u, scale * f.v, 0.0f);
    } else {
        glTranslatef(static_cast<float>(scale * p.x), static_cast<float>(scale * p.y),
                     static_cast<float>(scale * p.z));
    }
}

ProbeMapMemo<std::vector<Point3>>& gridMemo()
{
    static ProbeMapMemo<std::vector<Point3>> memo;
    return memo;
}

ProbeMapMemo<std::vector<Point3>>& siteMemo()
{
    static ProbeMapMemo<std::vector<Point3>> memo;
    return memo;
}

}  // namespace

// Grey spheres on concentric shells; the shades refer to the range stored before this
// frame, and the frame then stores the range of its own points.
void Cluster::drawShellEnergySpheres(float scale, float rLow, float rHigh, int nR, int nLayers,
                                     int nRing)
{
    const double reference = pot_MIN_energy;
    const auto& memo = shellSamplesWithEnergies(*this, rLow, rHigh, nR, nLayers, nRing);
    for (size_t k = 0; k < memo.samples.size(); ++k) {
        const ShellSample& s = memo.samples[k];
        const double w = energyShade(memo.energies[k], reference);
        glPushMatrix();
        translateTo(*this, scale, s.p, s.sphereRadius);
        const float g = static_cast<float>(w);
        glColor4f(g, g, g, g);
        mapSphere((1.0 - w) * 0.9);
        glPopMatrix();
    }
    const EnergyRange range = finiteEnergyRange(memo.energies);
    pot_MIN_energy = range.low;
    potMaxEnergy = range.high;
}

// Red-to-white spheres on a cubic grid, shaded against the last shell sampling; prints
// the cluster energy and the reference on every frame it draws.
void Cluster::drawEnergyGrid(float scale, float half, int nx, int ny, int nz)
{
    auto& memo = gridMemo();
    ProbeMapKey key = probeMapKey(*this, {half, static_cast<double>(nx), static_cast<double>(ny),
                                          static_cast<double>(nz), static_cast<double>(clipX),
                                          static_cast<double>(clipY), static_cast<double>(clipZ)});
    if (!memo.holds(std::move(key))) {
        memo.samples = energyGridPoints(*this, half, nx, ny, nz);
        memo.energies = probeEnergies(*this, memo.samples);
    }
    const double reference = pot_MIN_energy;
    for (size_t k = 0; k < memo.samples.size(); ++k) {
        const double w = energyShade(memo.energies[k], reference);
        glPushMatrix();
        translateTo(*this, scale, memo.samples[k], boundingRadius);
        const float g = static_cast<float>(w);
        glColor4f(1.0f, g, g, g);
        mapSphere((1.0 - w) * 1.4);
        glPopMatrix();
    }
    std::cout << "PotPoliedro " << potentialEnergy << '\n';
    std::cout << "pot_MIN_energy " << pot_MIN_energy << std::endl;
}

// Light-blue spheres where a further particle would bind within 75 % of the best site
// energy, on the three spheres of the growth-site search.
void Cluster::drawProbeMap(float scale)
{
    if (showSites != 1) return;
    auto& memo = siteMemo();
    if (!memo.holds(probeMapKey(*this, {boundingRadius}))) {
        memo.samples = siteMapPoints(boundingRadius);
        memo.energies = probeEnergies(*this, memo.samples);
    }
    for (size_t k = 0; k < memo.samples.size(); ++k) {
        const SiteShade s = siteShade(memo.energies[k], bestSiteEnergy);
        if (!s.drawn) continue;
        const Point3& p = memo.samples[k];
        glColor4f(0.5f, 0.5f, 1.0f, static_cast<float>(s.w));
        glPushMatrix();
        glTranslatef(static_cast<float>(scale * p.x), static_cast<float>(scale * p.y),
                     static_cast<float>(scale * p.z));
        glutSolidSphere(1.5 * s.w, 10, 10);
        glPopMatrix();
    }
}
