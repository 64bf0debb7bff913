#include "viewer/PointerCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/Camera.h"
#include "render/Fit.h"
#include "render/FlatMapRadius.h"
#include "render/Scene.h"
#include "viewer/Commands.h"
#include "viewer/EditCommands.h"
#include "view/HookCalls.h"

using cluster::Cluster;

namespace viewer {

using render::fitToWindow;
using render::kCameraNear;
using render::kCameraTanHalfFov;
using render::kFitDistance;
using render::SceneTurn;

using view::callRedisplay;
using view::ViewState;

namespace {

enum Drag { none = 0, turning = 1, movingByLeft = 2, movingByMiddle = 3 };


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

}  // namespace viewer
