#include "viewer/PointerCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/Camera.h"
#include "render/FlatMapRadius.h"
#include "render/Scene.h"
#include "viewer/Commands.h"
#include "viewer/EditCommands.h"
#include "view/HookCalls.h"

namespace {

enum Drag { none = 0, turning = 1, movingByLeft = 2, movingByMiddle = 3 };

// Distance of the fitted cluster's centre from the eye: the start-up view's distance.
constexpr double kFitDistance = 300.0;
// The largest particle shape (the wire sphere of display mode 0), in eye units.
constexpr double kShapeRadius = 3.6;
// The part of the window the fitted cluster spans, in normalised device units.
constexpr double kFitSpan = 0.8;

// Turns an angle by delta degrees with the rotation key rule, in steps of at most one
// full turn so the angle stays in [0, 360] however far the pointer went.
void turnBy(float& angle, float delta)
{
    while (delta > 360.0f) {
        turnUp(angle, 360.0f);
        delta -= 360.0f;
    }
    while (delta < -360.0f) {
        turnDown(angle, 360.0f);
        delta += 360.0f;
    }
    if (delta > 0.0f) turnUp(angle, delta);
    else if (delta < 0.0f) turnDown(angle, -delta);
}

// Camera settings are single precision; the step is taken in double and stored back.
void addTo(float& value, double delta) { value = static_cast<float>(static_cast<double>(value) + delta); }

// A wheel step scales the scene as s and S do, about the point in the middle of the
// window at the fitted distance: the translations' offsets from the start-up view scale
// with it. From the start-up translations that is the scale step alone; after a fit (or a
// move) the cluster in the middle stays there instead of sliding out of the window.
void zoom(ViewState& v, double factor)
{
    v.sceneScale = static_cast<float>(static_cast<double>(v.sceneScale) * factor);
    v.transX = static_cast<float>(static_cast<double>(v.transX) * factor);
    v.transY = static_cast<float>(static_cast<double>(v.transY) * factor);
    v.transZ = static_cast<float>(-kFitDistance + (static_cast<double>(v.transZ) + kFitDistance) * factor);
    callRedisplay();
    printStatus(v);
}

// The depth of the current cluster's centroid (the overlay's without one) in front of
// the eye, as the display pass places it; the scene origin's depth without a cluster.
double depthOfCluster(const ViewState& v)
{
    double depth = -static_cast<double>(v.transZ);
    const Cluster* c = v.currentCluster ? v.currentCluster.get() : v.overlayCluster.get();
    if (c != nullptr && c->particleCount > 0) {
        Point3 m{0, 0, 0};
        for (int i = 0; i < c->particleCount; ++i) m = {m.x + c->positions[i].x, m.y + c->positions[i].y, m.z + c->positions[i].z};
        const double n = c->particleCount, s = v.sceneScale;
        m = {s * m.x / n, s * m.y / n, s * m.z / n};
        // Turned as the display pass turns it; only its depth is needed.
        const double z3 = SceneTurn(v)(m).z;
        if (std::isfinite(z3)) depth -= z3;
    }
    return std::max(kCameraNear, depth);
}

void endDrag(ViewState& v)
{
    const bool moved = v.dragMoved != 0;
    v.dragMode = none;
    v.dragMoved = 0;
    if (moved) printStatus(v);
}

}  // namespace

void pointerButton(ViewState& v, PointerButton b, bool down, bool shift, int x, int y)
{
    switch (b) {
    case PointerButton::wheelUp:
        if (down) zoom(v, 1.125);               // as key s
        return;
    case PointerButton::wheelDown:
        if (down) zoom(v, 0.8888888888888888);  // as key S
        return;
    case PointerButton::left:
    case PointerButton::middle: {
        const bool left = b == PointerButton::left;
        if (down) {
            if (v.dragMode != none) return;     // a second button during a drag: ignored
            v.dragMode = left ? (shift ? movingByLeft : turning) : movingByMiddle;
            v.dragX = x;
            v.dragY = y;
            v.dragMoved = 0;
            if (v.dragMode != turning) v.dragDepth = depthOfCluster(v);
        } else if (left ? (v.dragMode == turning || v.dragMode == movingByLeft)
                        : v.dragMode == movingByMiddle) {
            pointerMotion(v, x, y);
            endDrag(v);
        }
        return;
    }
    default: return;
    }
}

void pointerMotion(ViewState& v, int x, int y)
{
    if (v.dragMode == none) return;
    const int dx = x - v.dragX, dy = y - v.dragY;
    if (dx == 0 && dy == 0) return;
    v.dragX = x;
    v.dragY = y;
    if (v.dragMode == turning) {
        // The turn about y comes before the turn about x, so once the scene is tipped over
        // (rotX between 90 and 270 degrees) its y axis points down the screen and the same
        // turn carries the front to the left: the sign follows the axis, so the front
        // always goes the way the hand does.
        const float ySense = std::cos(v.rotX * 3.14159265358979323846f / 180.0f) < 0.0f ? -1.0f : 1.0f;
        turnBy(v.rotY, ySense * static_cast<float>(dx) * kDragDegreesPerPixel);
        turnBy(v.rotX, static_cast<float>(dy) * kDragDegreesPerPixel);
    } else {
        // One pixel at the depth of the cluster's centroid, so the cluster follows the pointer.
        const double unitsPerPixel = 2.0 * kCameraTanHalfFov * v.dragDepth / std::max(1, v.windowHeight);
        addTo(v.transX, dx * unitsPerPixel);
        addTo(v.transY, -dy * unitsPerPixel);   // window rows count downward
    }
    v.dragMoved = 1;
    callRedisplay();
}

// ---- fit ------------------------------------------------------------------------------------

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
std::vector<Point3> turnedPositions(const Cluster& c, const ViewState& v)
{
    const SceneTurn turn(v);
    std::vector<Point3> out;
    out.reserve(c.positions.size());
    for (int i = 0; i < c.particleCount; ++i) {
        Point3 p;
        if (!placeOf(c, i, p)) continue;
        out.push_back(turn(p));
    }
    return out;
}

struct FitFrame {
    std::vector<Point3> q;     // turned positions less the centre of their bounding box
    double focalX, focalY;     // the projection's x and y factors
};

// True when, at scale s, every particle with its shape lies inside the fitted span of
// the window and inside the depth range.
bool fitsAt(const FitFrame& f, double s)
{
    const double limitX = kFitSpan / f.focalX, limitY = kFitSpan / f.focalY;
    for (const Point3& p : f.q) {
        const double depth = kFitDistance - s * p.z;   // distance in front of the eye
        if (depth - kShapeRadius <= kCameraNear || depth + kShapeRadius >= kCameraFar) return false;
        const double reach = kShapeRadius / (depth - kShapeRadius);
        if (std::fabs(s * p.x) / depth + reach > limitX) return false;
        if (std::fabs(s * p.y) / depth + reach > limitY) return false;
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

void windowResized(ViewState& v, int width, int height)
{
    v.windowWidth = width;
    v.windowHeight = height == 0 ? 1 : height;
    if (v.fitPending == 1) {
        v.fitPending = 0;
        fitToWindow(v, v.windowWidth, v.windowHeight);
    }
}

void toggleShadedSpheres(ViewState& v) { v.shadedSpheres = (v.shadedSpheres + 1) % 2; }
