#include "render/Camera.h"

#include <cmath>

#include "render/Matrix4.h"

void cameraProjectionMatrix(double aspect, double out[16])
{
    perspectiveMatrix(kCameraFovY, aspect, kCameraNear, kCameraFar, out);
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
    const double x1 = cz_ * p.x - sz_ * p.y, y1 = sz_ * p.x + cz_ * p.y, z1 = p.z;   // about z
    const double x2 = cy_ * x1 + sy_ * z1, z2 = -sy_ * x1 + cy_ * z1;               // about y
    const double y3 = cx_ * y1 - sx_ * z2, z3 = sx_ * y1 + cx_ * z2;                // about x
    return {x2, y3, z3};
}
