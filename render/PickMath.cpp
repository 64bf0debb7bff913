/*
 * Finds the particle under the pointer: the pixel is unprojected at the near and far depths, and
 * recorded eye positions are tested against the resulting ray.
 */
#include "render/PickMath.h"

#include <cmath>

#include "analysis/Visibility.h"
#include "render/Camera.h"

using cluster::Cluster;

namespace render {

using analysis::inShellRange;

// ---- hit test -------------------------------------------------------------------------------

static PickMatrices defaultPickMatrices()
{
    PickMatrices m;
    cameraProjectionMatrix(1.0, m.projection);
    return m;
}

std::function<PickMatrices()>& pickMatricesSource()
{
    static std::function<PickMatrices()> source = defaultPickMatrices;
    return source;
}

int hitTest(const Cluster& c, int x, int y, const PickMatrices& m)
{
    // Pointer rows count down from the top and GL's count up: in a 600-pixel window, y = 0 becomes
    // 599.
    const double wy = static_cast<double>(m.viewport[3] - y - 1);
    Point3 nearPoint, farPoint;
    if (!unProject(x, wy, 0.0, m.modelView, m.projection, m.viewport, nearPoint)) return -1;
    if (!unProject(x, wy, 1.0, m.modelView, m.projection, m.viewport, farPoint)) return -1;
    const double depth = farPoint.z - nearPoint.z;
    if (depth == 0.0) return -1;
    for (int v = 0; v < c.particleCount; ++v) {
        if (!inShellRange(c, v)) continue;
        const double t = (c.eyeZ[v] - nearPoint.z) / depth;
        const double rx = t * farPoint.x;
        const double ry = t * farPoint.y;
        const double dx = rx - c.eyeX[v];
        const double dy = ry - c.eyeY[v];
        // Squared distances are compared, so 4.0 means 2 units, and exactly 2 is a miss. The
        // lowest index wins, even over a closer particle.
        if (dx * dx + dy * dy < 4.0) return v;
    }
    return -1;
}

}  // namespace render
