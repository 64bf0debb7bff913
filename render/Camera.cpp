/*
 * Builds the projection matrices and turns scene points on the CPU, from the constants the GL
 * calls use. viewProjectionMatrix picks one of the two builders. SceneTurn takes its sines and
 * cosines in the constructor, so later changes to the view state do not reach it.
 */
#include "render/Camera.h"

#include <cmath>

#include "render/Matrix4.h"

namespace render {

using view::ViewState;

void cameraProjectionMatrix(double aspect, double out[16])
{
    perspectiveMatrix(kCameraFovY, aspect, kCameraNear, kCameraFar, out);
}

void orthographicProjectionMatrix(double aspect, double out[16])
{
    // glOrtho(-aspect h, aspect h, -h, h, near, far) with h the half height.
    for (int k = 0; k < 16; ++k) out[k] = 0.0;
    out[0] = 1.0 / (aspect * kOrthographicHalfHeight);
    out[5] = 1.0 / kOrthographicHalfHeight;
    // Eye depth z = -1 gives (2 - 426) / 424 = -1, and z = -425 gives (850 - 426) / 424 = 1.
    out[10] = -2.0 / (kCameraFar - kCameraNear);
    out[14] = -(kCameraFar + kCameraNear) / (kCameraFar - kCameraNear);
    out[15] = 1.0;
}

void viewProjectionMatrix(const ViewState& v, double aspect, double out[16])
{
    if (v.orthographic == 1) orthographicProjectionMatrix(aspect, out);
    else cameraProjectionMatrix(aspect, out);
}

SceneTurn::SceneTurn(const ViewState& v)
{
    const double deg = 3.14159265358979323846 / 180.0;
    cx_ = std::cos(v.rotX * deg);
    sx_ = std::sin(v.rotX * deg);
    cy_ = std::cos(v.rotY * deg);
    sy_ = std::sin(v.rotY * deg);
    cz_ = std::cos(v.rotZ * deg);
    sz_ = std::sin(v.rotZ * deg);
}

Point3 SceneTurn::operator()(const Point3& p) const
{
    // Each turn feeds the next, so the order matters: with rotZ = rotX = 90, (1,0,0) becomes
    // (0,1,0), then (0,0,1).
    const double x1 = cz_ * p.x - sz_ * p.y, y1 = sz_ * p.x + cz_ * p.y, z1 = p.z;   // about z
    const double x2 = cy_ * x1 + sy_ * z1, z2 = -sy_ * x1 + cy_ * z1;               // about y
    const double y3 = cx_ * y1 - sx_ * z2, z3 = sx_ * y1 + cx_ * z2;                // about x
    return {x2, y3, z3};
}

}  // namespace render
