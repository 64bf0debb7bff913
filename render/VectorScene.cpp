#include "render/VectorScene.h"

#include <algorithm>
#include <cmath>

#include "analysis/Visibility.h"
#include "cluster/Cluster.h"
#include "cluster/Limits.h"
#include "render/BondWindow.h"
#include "render/Camera.h"
#include "render/FlatMapRadius.h"
#include "render/Scene.h"

using cluster::Cluster;
using cluster::kBondsMaxCount;
using cluster::kLargeDrawingFrom;

namespace render {

using analysis::inShellRange;
using analysis::passesClip;

using view::ParticleColours;
using view::ViewState;

namespace {

struct Projector {
    const ViewState& v;
    SceneTurn turn;
    double projection[16];
    int width, height;

    bool orthographic;

    Projector(const ViewState& view, int w, int h)
        : v(view), turn(view), width(w), height(h), orthographic(view.orthographic == 1)
    {
        viewProjectionMatrix(view, static_cast<double>(w) / static_cast<double>(h), projection);
    }

    // A point of the scene (already scaled) in eye coordinates.
    Point3 eye(const Point3& scaled) const
    {
        const Point3 t = turn(scaled);
        return {t.x + v.transX, t.y + v.transY, t.z + v.transZ};
    }

    // Window coordinates of an eye point; false behind the near plane.
    bool window(const Point3& e, double& x, double& y) const
    {
        const double* m = projection;
        const double cx = m[0] * e.x + m[4] * e.y + m[8] * e.z + m[12];
        const double cy = m[1] * e.x + m[5] * e.y + m[9] * e.z + m[13];
        const double cw = m[3] * e.x + m[7] * e.y + m[11] * e.z + m[15];
        if (!(cw >= kCameraNear)) return false;
        if (orthographic && !(-e.z >= kCameraNear)) return false;   // (there w is 1 everywhere)
        x = (cx / cw + 1.0) * 0.5 * width;
        y = (cy / cw + 1.0) * 0.5 * height;
        return true;
    }

    // The window radius of a sphere of eye radius r at depth d.
    double radius(double r, double d) const
    {
        if (orthographic) return r * 0.5 * height / kOrthographicHalfHeight;
        return r * 0.5 * height / (kCameraTanHalfFov * d);
    }
};

// The position a particle is drawn at, scaled: its own, or its place on the flat map.
Point3 drawnAt(const Cluster& c, int i, float scale)
{
    const Point3& p = c.positions[static_cast<std::size_t>(i)];
    if (c.flatMap == 0)
        return {static_cast<float>(scale * p.x), static_cast<float>(scale * p.y), static_cast<float>(scale * p.z)};
    const FlatPoint f = flatProject(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                                    flatMapRadius(c.capa[i]));
    return {scale * f.u, scale * f.v, 0.0};
}

void addParticles(VectorScene& out, const Projector& pr, Cluster& c, int mode, int uniformColour,
                  double radius, float scale, const ParticleColours& colours)
{
    if (mode < 0 || mode > 2) return;
    const bool large = c.particleCount >= kLargeDrawingFrom;
    for (int i = 0; i < c.particleCount; ++i) {
        if (!inShellRange(c, i) || !passesClip(c, c.positions[static_cast<std::size_t>(i)])) continue;
        const bool on = c.onFlag[i] == 1;
        const double r = particleShapeSize(mode, on, large, radius);
        if (r <= 0.0) continue;
        const Point3 e = pr.eye(drawnAt(c, i, scale));
        VectorDisc d;
        d.depth = -e.z;
        if (!pr.window(e, d.x, d.y)) continue;
        d.radius = pr.radius(r, d.depth);
        particleColour(c, i, uniformColour, colours, d.colour);
        d.solid = mode != 0;
        d.number = c.showLabels == 1 && on ? i : -1;
        out.discs.push_back(d);
    }
}

bool bondEnd(const Cluster& c, int i)
{
    return inShellRange(c, i) && c.onFlag[i] == 1 && passesClip(c, c.positions[static_cast<std::size_t>(i)]);
}

// The bonds the frame draws: switched-on visible particles of one shell whose distance lies
// inside the window (on the flat map only the short ones away from the poles), each once.
void addBonds(VectorScene& out, const Projector& pr, Cluster& c, float scale, float dMin, float dMax)
{
    if (c.particleCount > kBondsMaxCount || c.neighbourCount.upBound() < c.particleCount) return;
    for (int i = 0; i <= c.particleCount - 2; ++i) {
        if (!bondEnd(c, i)) continue;
        const int count = std::min(12, c.neighbourCount[i + 1]);
        for (int j = 1; j <= count; ++j) {
            const int n = c.neighbours[i + 1][j] - 1;
            if (n <= i || !bondEnd(c, n) || c.capa[n] != c.capa[i]) continue;
            const Point3& a = c.positions[static_cast<std::size_t>(i)];
            const Point3& b = c.positions[static_cast<std::size_t>(n)];
            const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            if (!bondInWindow(std::sqrt(dx * dx + dy * dy + dz * dz), dMin, dMax)) continue;
            if (c.flatMap != 0) {
                const FlatPoint fa = flatProject(static_cast<float>(a.x), static_cast<float>(a.y),
                                                 static_cast<float>(a.z), flatMapRadius(c.capa[i]));
                const FlatPoint fb = flatProject(static_cast<float>(b.x), static_cast<float>(b.y),
                                                 static_cast<float>(b.z), flatMapRadius(c.capa[n]));
                const float du = fa.u - fb.u, dv = fa.v - fb.v;
                if (fa.poleFlag != 0 || fb.poleFlag != 0 || du * du + dv * dv >= 3.25f) continue;
            }
            // Each half of a bond is painted at the depth of the particle it starts from,
            // just before that particle's disc: the disc covers the part inside its sphere,
            // and every nearer disc covers the rest as it covers the particle.
            const Point3 ea = pr.eye(drawnAt(c, i, scale)), eb = pr.eye(drawnAt(c, n, scale));
            double xa, ya, xb, yb;
            if (!pr.window(ea, xa, ya) || !pr.window(eb, xb, yb)) continue;
            const double xm = 0.5 * (xa + xb), ym = 0.5 * (ya + yb);
            VectorBond half;
            half.x0 = xa, half.y0 = ya, half.x1 = xm, half.y1 = ym, half.depth = -ea.z;
            out.bonds.push_back(half);
            half.x0 = xb, half.y0 = yb, half.depth = -eb.z;
            out.bonds.push_back(half);
        }
    }
}

}  // namespace

VectorScene vectorSceneOf(ViewState& v, int width, int height)
{
    VectorScene out;
    out.width = width;
    out.height = height > 0 ? height : 1;
    const Projector pr(v, width, out.height);
    const float s = v.sceneScale;
    if (Cluster* c = v.currentCluster.get()) {
        if (v.displayMode < 3) addParticles(out, pr, *c, v.displayMode, v.uniformColour, v.particleRadius * s, s, v.colours);
        if (v.dsp_wire_flag == 1 || v.dsp_wire_flag == 3) addBonds(out, pr, *c, s, 0.9f, 1.1f);
        if (v.dsp_wire_flag == 2) addBonds(out, pr, *c, s, 0.8f, 1.2f);
    }
    if (Cluster* o = v.overlayCluster.get()) {
        addParticles(out, pr, *o, (v.displayMode - 1) % 4, v.uniformColour, v.particleRadius * s, s, v.colours);
        if (v.uniformColour != 1) addBonds(out, pr, *o, s, 0.9f, 1.1f);
    }
    return out;
}

}  // namespace render
