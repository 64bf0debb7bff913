#include "render/Fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "cluster/Cluster.h"
#include "render/Camera.h"
#include "render/FlatMapRadius.h"
#include "render/Scene.h"

using cluster::Cluster;

namespace render {

using view::ViewState;

namespace {

// The largest particle shape (the wire sphere of display mode 0), in eye units.
constexpr double kShapeRadius = 3.6;
// The part of the window the fitted cluster spans, in normalised device units.
constexpr double kFitSpan = 0.8;

}  // namespace

namespace {

// Where the display pass puts a particle before the scene's rotations and scale: its
// position, or in the flat shell map its place on the map. A place the map cannot give
// (no finite value) is left out.
bool placeOf(const Cluster& c, int i, Point3& out)
{
    const Point3& p = c.positions[i];
    if (c.flatMap == 1) {
        const FlatPoint f = flatProject(static_cast<float>(p.x), static_cast<float>(p.y),
                                        static_cast<float>(p.z), flatMapRadius(c.capa[i]));
        out = {f.u, f.v, 0.0};
    } else {
        out = p;
    }
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// The particle places turned as the display pass turns them (the camera's SceneTurn).
Positions turnedPositions(const Cluster& c, const ViewState& v)
{
    const SceneTurn turn(v);
    Positions out;
    out.reserve(c.positions.size());
    for (int i = 0; i < c.particleCount; ++i) {
        Point3 p;
        if (!placeOf(c, i, p)) continue;
        out.push_back(turn(p));
    }
    return out;
}

struct FitFrame {
    Positions q;               // turned positions less the centre of their bounding box
    double focalX, focalY;     // the projection's x and y factors
    double radius = 0.0;       // > 0: the particles' own radius (ViewState::particleRadius)
    bool orthographic = false; // ViewState::orthographic
};

// How far, as a tangent of the angle off the line of sight, a sphere of radius r whose
// centre lies at lateral offset x and depth d in front of the eye reaches: the tangent
// of the ray that grazes it. Infinite when the eye is inside the sphere.
double grazingTangent(double x, double d, double r)
{
    const double distance = std::sqrt(x * x + d * d);
    if (!(r < distance)) return std::numeric_limits<double>::infinity();
    const double angle = std::atan2(std::fabs(x), d) + std::asin(r / distance);
    if (angle >= 0.5 * 3.14159265358979323846) return std::numeric_limits<double>::infinity();
    return std::tan(angle);
}

// True when, at scale s, every particle with its shape lies inside the fitted span of
// the window and inside the depth range. Without a radius of their own the particles
// are taken as the largest of the frame's fixed shapes; with one, as the spheres the
// figure draws at that scale, so their edges (not only their centres) stay inside.
bool fitsAt(const FitFrame& f, double s)
{
    const double limitX = kFitSpan / f.focalX, limitY = kFitSpan / f.focalY;
    const double shape = f.radius > 0.0 ? f.radius * s : kShapeRadius;
    for (const Point3& p : f.q) {
        const double depth = kFitDistance - s * p.z;   // distance in front of the eye
        if (depth - shape <= kCameraNear || depth + shape >= kCameraFar) return false;
        if (f.orthographic) {
            // Parallel rays: the picture shows kOrthographicDepth's view at every depth.
            if ((std::fabs(s * p.x) + shape) / kOrthographicDepth > limitX) return false;
            if ((std::fabs(s * p.y) + shape) / kOrthographicDepth > limitY) return false;
        } else if (f.radius > 0.0) {
            if (grazingTangent(s * p.x, depth, shape) > limitX) return false;
            if (grazingTangent(s * p.y, depth, shape) > limitY) return false;
        } else {
            const double reach = kShapeRadius / (depth - kShapeRadius);
            if (std::fabs(s * p.x) / depth + reach > limitX) return false;
            if (std::fabs(s * p.y) / depth + reach > limitY) return false;
        }
    }
    return true;
}

}  // namespace

bool fitToWindow(ViewState& v, int width, int height)
{
    const Cluster* c = v.currentCluster ? v.currentCluster.get() : v.overlayCluster.get();
    if (c == nullptr || c->particleCount == 0) return false;
    if (height <= 0) height = 1;
    if (width <= 0) width = 1;

    FitFrame f;
    f.q = turnedPositions(*c, v);
    if (f.q.empty()) return false;
    Point3 low = f.q[0], high = f.q[0];
    for (const Point3& p : f.q) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Point3 centre{0.5 * (low.x + high.x), 0.5 * (low.y + high.y), 0.5 * (low.z + high.z)};
    double extent = 0.0;
    for (Point3& p : f.q) {
        p = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
        extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    if (!(extent > 1e-9)) return false;
    f.radius = v.particleRadius > 0.0f ? static_cast<double>(v.particleRadius) : 0.0;
    f.orthographic = v.orthographic == 1;
    f.focalY = 1.0 / kCameraTanHalfFov;
    f.focalX = f.focalY * static_cast<double>(height) / static_cast<double>(width);

    // The largest scale that fits, by halving the interval between one that fits and one
    // that does not (a cluster whose extent reaches half the depth range never fits).
    double fits = 0.0, fails = kFitDistance / extent;
    if (fitsAt(f, fails)) return false;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (fits + fails);
        (fitsAt(f, mid) ? fits : fails) = mid;
    }
    if (!(fits > 0.0)) return false;

    v.sceneScale = static_cast<float>(fits);
    v.transX = static_cast<float>(-fits * centre.x);
    v.transY = static_cast<float>(-fits * centre.y);
    v.transZ = static_cast<float>(-kFitDistance - fits * centre.z);
    return true;
}

}  // namespace render
