#include <cmath>

#include <algorithm>

#include "cluster/Cluster.h"
#include "cluster/Limits.h"
#include "render/FlatMapRadius.h"
#include "render/Scene.h"

using cluster::Cluster;
using cluster::kLargeDrawingFrom;

namespace render {

using view::ParticleColours;

// Shell colours: rows 0..13 as listed, rows 14..30 repeat rows 4..13 with period 10.
static const float kColourRows[14][3] = {
    {1.0f, 0.0f, 0.0f},   {0.0f, 1.0f, 0.0f},   {0.0f, 0.0f, 1.0f},   {1.0f, 1.0f, 0.0f},
    {0.0f, 0.63f, 0.95f}, {0.95f, 0.0f, 0.95f}, {1.0f, 0.49f, 0.0f},  {0.49f, 0.24f, 0.0f},
    {0.49f, 0.0f, 1.0f},  {0.1f, 0.49f, 0.0f},  {0.95f, 0.38f, 0.38f}, {0.91f, 0.1f, 0.1f},
    {0.1f, 0.91f, 0.1f},  {0.1f, 0.1f, 0.91f},
};

// Shell numbers outside 0..30, above all 99 (no shell), have no row of their own: they
// are drawn in a neutral grey, so unshelled particles stand apart from every shell.
static const float kNoShellColour[3] = {0.5f, 0.5f, 0.5f};

const float* shellColour(int shell)
{
    if (shell < 0 || shell > 30) return kNoShellColour;
    if (shell < 14) return kColourRows[shell];
    return kColourRows[4 + (shell - 4) % 10];
}

// The classes' colours follow the usual colours of structure analysis (fcc green, hcp
// red, icosahedral yellow), with grey for the particles of no twelve-neighbour class.
static const float kClassColours[7][3] = {
    {0.75f, 0.75f, 0.75f}, {0.95f, 0.80f, 0.20f}, {0.85f, 0.35f, 0.85f}, {0.40f, 0.85f, 0.40f},
    {0.95f, 0.40f, 0.40f}, {0.40f, 0.50f, 0.95f}, {0.45f, 0.45f, 0.45f},
};

const float* classColour(int particleClass)
{
    if (particleClass < 0 || particleClass > 6) return kClassColours[0];
    return kClassColours[particleClass];
}

void particleColour(const Cluster& c, int i, int uniformColour, const ParticleColours& colours, float out[3])
{
    static const float kLargeColour[3] = {0.0f, 0.63f, 0.95f};
    const float* from = nullptr;
    switch (colours.scheme) {
    case ParticleColours::Scheme::One: from = colours.one; break;
    case ParticleColours::Scheme::Class: {
        // Classes exist where the load-time analysis built them (particle numbers 1..N).
        const int number = i + 1;
        const bool classified = c.particleClass.lowBound() <= number && number <= c.particleClass.upBound();
        from = classColour(classified ? c.particleClass[number] : 0);
        break;
    }
    case ParticleColours::Scheme::Shell:
        from = c.particleCount >= kLargeDrawingFrom ? kLargeColour : shellColour(uniformColour == 1 ? 1 : c.capa[i]);
        break;
    }
    std::copy(from, from + 3, out);
}

// The radius table holds R(c) = c for shells 0..11. Other shell numbers are clamped into
// it: negative ones take R(0) (they collapse onto the origin), larger ones, 99 included,
// take R(11), the outermost ring of the map.
float flatMapRadius(int shell)
{
    if (shell < 0) return 0.0f;
    if (shell > 11) return 11.0f;
    return static_cast<float>(shell);
}

// Azimuthal map of a shell of radius R around the y axis: the upper pole goes to the
// origin, a point lands at distance 7.8*((R-y)/18.5)^0.625 in the direction (x, z).
// Two cases have no value by the formula and get a finite place instead:
//  - y above R (R - y < 0): the point lies beyond the upper pole, so it is placed on it
//    (distance 0, the origin);
//  - x = z = 0 away from the poles (no direction): a point on the axis is a pole, so it
//    goes to the origin when y >= 0 and to the lower-pole spot (flag 1) when y < 0.
// Non-finite input gives the origin; the result is never NaN.
FlatPoint flatProject(float x, float y, float z, float R)
{
    FlatPoint p;
    if (!(R >= 0.1f)) return p;
    const bool onAxisLine = std::fabs(x + z) < 0.1f;
    if (onAxisLine && std::fabs(R - y) < 0.4f && y > 0.5f) return p;
    if (onAxisLine && std::fabs(R + y) < 0.4f && y < -0.5f) {
        p.u = 0.75f * R;
        p.v = -1.05f * R;
        p.poleFlag = 1;
        return p;
    }
    const double height = static_cast<double>(R) - static_cast<double>(y);
    const double rho = std::sqrt(static_cast<double>(x) * x + static_cast<double>(z) * z);
    const double reach = 7.8 * std::pow(height > 0.0 ? height / 18.5 : 0.0, 0.625);
    if (rho > 0.0) {
        const double q = reach / rho;
        const float u = static_cast<float>(q * x);
        const float v = static_cast<float>(q * z);
        if (std::isfinite(u) && std::isfinite(v)) {
            p.u = u;
            p.v = v;
        }
        return p;
    }
    if (y < 0.0f && std::isfinite(R)) {
        p.u = 0.75f * R;
        p.v = -1.05f * R;
        p.poleFlag = 1;
    }
    return p;
}

}  // namespace render
