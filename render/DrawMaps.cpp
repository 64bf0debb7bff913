#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "cluster/Cluster.h"
#include "analysis/ProbeMapPoints.h"
#include "render/DrawCluster.h"
#include "render/DrawingToolkit.h"
#include "render/Scene.h"
#include "render/Shapes.h"

using cluster::Cluster;

namespace render {

using analysis::energyGridPoints;
using analysis::EnergyRange;
using analysis::energyShade;
using analysis::finiteEnergyRange;
using analysis::probeEnergies;
using analysis::ProbeMapKey;
using analysis::probeMapKey;
using analysis::ProbeMapMemo;
using analysis::ShellSample;
using analysis::shellSamplesWithEnergies;
using analysis::siteMapPoints;
using analysis::SiteShade;
using analysis::siteShade;

namespace {

// Where a map sphere lands on the screen. Most map spheres are far smaller than a pixel;
// one whose whole screen footprint holds no pixel centre yields no fragment, so leaving
// it out gives the same frame and saves the rasterizer its triangles. The footprint is
// bounded from the eye-space cube around the sphere, with a margin far above the rounding
// of the graphics library's vertex arithmetic.
class ScreenFootprint {
public:
    // Takes the model-view matrix in force before the per-sphere translations.
    ScreenFootprint()
    {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView_);
        glGetDoublev(GL_PROJECTION_MATRIX, projection_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
    }

    // True when a sphere of this radius about the translation t covers no pixel centre.
    bool coversNoPixel(float tx, float ty, float tz, double radius) const
    {
        const double* m = modelView_;
        const double e[3] = {m[0] * tx + m[4] * ty + m[8] * tz + m[12],
                             m[1] * tx + m[5] * ty + m[9] * tz + m[13],
                             m[2] * tx + m[6] * ty + m[10] * tz + m[14]};
        double lowX = 1e300, highX = -1e300, lowY = 1e300, highY = -1e300;
        for (int corner = 0; corner < 8; ++corner) {
            const double c[3] = {e[0] + ((corner & 1) ? radius : -radius),
                                 e[1] + ((corner & 2) ? radius : -radius),
                                 e[2] + ((corner & 4) ? radius : -radius)};
            const double* p = projection_;
            const double w = p[3] * c[0] + p[7] * c[1] + p[11] * c[2] + p[15];
            if (!(w > 1e-6)) return false;   // reaches behind the eye: draw it
            const double x = (p[0] * c[0] + p[4] * c[1] + p[8] * c[2] + p[12]) / w;
            const double y = (p[1] * c[0] + p[5] * c[1] + p[9] * c[2] + p[13]) / w;
            const double wx = viewport_[0] + (x + 1.0) * 0.5 * viewport_[2];
            const double wy = viewport_[1] + (y + 1.0) * 0.5 * viewport_[3];
            lowX = std::min(lowX, wx);
            highX = std::max(highX, wx);
            lowY = std::min(lowY, wy);
            highY = std::max(highY, wy);
        }
        return noCentreBetween(lowX, highX) || noCentreBetween(lowY, highY);
    }

private:
    static bool noCentreBetween(double low, double high)
    {
        constexpr double margin = 0.01;   // pixels
        const double firstCentre = std::ceil(low - margin - 0.5) + 0.5;
        return !(firstCentre <= high + margin);
    }

    double modelView_[16];
    double projection_[16];
    int viewport_[4];
};

// The model-view matrix before the per-sphere translations and the screen of the frame,
// read once per map drawing.
struct MapFrame {
    ScreenFootprint footprint;
    EyeMatrix eye;
    ScreenView screen;
    MapFrame()
    {
        eye.load();
        screen.load();
    }
};

// A shaded map sphere, drawn at the translation t (already applied to the model-view).
// The cached form leaves out a sphere whose radius is 0 in single precision (its vertices
// all coincide) and one that covers no pixel centre, and of the others hands the
// rasterizer only the triangles that can cover one; the picture is the same.
void mapSphere(const MapFrame& frame, const float t[3], double radius)
{
    if (!shapeCaching()) {
        solidSphere(radius, 10, 10);
        return;
    }
    if (static_cast<float>(radius) == 0.0f || frame.footprint.coversNoPixel(t[0], t[1], t[2], radius))
        return;
    EyeMatrix eye = frame.eye;
    eye.translate(t[0], t[1], t[2]);
    solidSphere(radius, 10, 10, eye, frame.screen);
}

// The translation of a map point, in the graphics library's single precision: the flat
// map's position when the cluster is drawn flat, else the scaled 3-D position.
void mapTranslation(const Cluster& c, float scale, const Point3& p, double flatRadius, float t[3])
{
    if (c.flatMap == 1) {
        const FlatPoint f = flatProject(static_cast<float>(p.x), static_cast<float>(p.y),
                                        static_cast<float>(p.z), static_cast<float>(flatRadius));
        t[0] = scale * f.u;
        t[1] = scale * f.v;
        t[2] = 0.0f;
    } else {
        t[0] = static_cast<float>(scale * p.x);
        t[1] = static_cast<float>(scale * p.y);
        t[2] = static_cast<float>(scale * p.z);
    }
}

ProbeMapMemo<Positions>& gridMemo()
{
    static ProbeMapMemo<Positions> memo;
    return memo;
}

ProbeMapMemo<Positions>& siteMemo()
{
    static ProbeMapMemo<Positions> memo;
    return memo;
}

}  // namespace

// Grey spheres on concentric shells; the shades refer to the range stored before this
// frame, and the frame then stores the range of its own points.
void drawShellEnergySpheres(Cluster& c, float scale, float rLow, float rHigh, int nR, int nLayers,
                            int nRing)
{
    const double reference = c.pot_MIN_energy;
    const auto& memo = shellSamplesWithEnergies(c, rLow, rHigh, nR, nLayers, nRing);
    const MapFrame frame;
    for (size_t k = 0; k < memo.samples.size(); ++k) {
        const ShellSample& s = memo.samples[k];
        const double w = energyShade(memo.energies[k], reference);
        float t[3];
        mapTranslation(c, scale, s.p, s.sphereRadius, t);
        glPushMatrix();
        glTranslatef(t[0], t[1], t[2]);
        const float g = static_cast<float>(w);
        glColor4f(g, g, g, g);
        mapSphere(frame, t, (1.0 - w) * 0.9);
        glPopMatrix();
    }
    const EnergyRange range = finiteEnergyRange(memo.energies);
    c.pot_MIN_energy = range.low;
    c.potMaxEnergy = range.high;
}

// Red-to-white spheres on a cubic grid, shaded against the last shell sampling; prints
// the cluster energy and the reference on every frame it draws.
void drawEnergyGrid(Cluster& c, float scale, float half, int nx, int ny, int nz)
{
    auto& memo = gridMemo();
    ProbeMapKey key = probeMapKey(c, {half, static_cast<double>(nx), static_cast<double>(ny),
                                      static_cast<double>(nz), static_cast<double>(c.clipX),
                                      static_cast<double>(c.clipY), static_cast<double>(c.clipZ)});
    if (!memo.holds(std::move(key))) {
        memo.samples = energyGridPoints(c, half, nx, ny, nz);
        memo.energies = probeEnergies(c, memo.samples);
    }
    const double reference = c.pot_MIN_energy;
    const MapFrame frame;
    for (size_t k = 0; k < memo.samples.size(); ++k) {
        const double w = energyShade(memo.energies[k], reference);
        float t[3];
        mapTranslation(c, scale, memo.samples[k], c.boundingRadius, t);
        glPushMatrix();
        glTranslatef(t[0], t[1], t[2]);
        const float g = static_cast<float>(w);
        glColor4f(1.0f, g, g, g);
        mapSphere(frame, t, (1.0 - w) * 1.4);
        glPopMatrix();
    }
    std::cout << "PotPoliedro " << c.potentialEnergy << '\n';
    std::cout << "pot_MIN_energy " << c.pot_MIN_energy << std::endl;
}

// Light-blue spheres where a further particle would bind within 75 % of the best site
// energy, on the three spheres of the growth-site search.
void drawProbeMap(Cluster& c, float scale)
{
    if (c.showSites != 1) return;
    auto& memo = siteMemo();
    if (!memo.holds(probeMapKey(c, {c.boundingRadius}))) {
        memo.samples = siteMapPoints(c.boundingRadius);
        memo.energies = probeEnergies(c, memo.samples);
    }
    for (size_t k = 0; k < memo.samples.size(); ++k) {
        const SiteShade s = siteShade(memo.energies[k], c.bestSiteEnergy);
        if (!s.drawn) continue;
        const Point3& p = memo.samples[k];
        glColor4f(0.5f, 0.5f, 1.0f, static_cast<float>(s.w));
        glPushMatrix();
        glTranslatef(static_cast<float>(scale * p.x), static_cast<float>(scale * p.y),
                     static_cast<float>(scale * p.z));
        drawingToolkit().solidSphere(1.5 * s.w, 10, 10);
        glPopMatrix();
    }
}

}  // namespace render
