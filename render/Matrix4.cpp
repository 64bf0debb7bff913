// The 4 x 4 matrix arithmetic of the camera and of picking (see Matrix4.h).
#include "render/Matrix4.h"

#include <cmath>

namespace render {

// Column-major, for an eye looking down -z; fovy is the full vertical angle in degrees, aspect is
// width over height. With fovy 90 and aspect 2 the cotangent is 1, so m[5] is 1 and m[0] is 0.5.
void perspectiveMatrix(double fovy, double aspect, double zNear, double zFar, double m[16])
{
    const double radians = fovy / 2.0 * M_PI / 180.0;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(radians);
    // The diagonal sits at the multiples of 5. Starting from the identity means the early return
    // below still leaves a usable matrix when the depth range, angle or aspect is zero.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
    if (deltaZ == 0.0 || sine == 0.0 || aspect == 0.0) return;
    const double cotangent = std::cos(radians) / sine;
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    // Together with m[14] this takes -zNear to -1 and -zFar to 1 after the division by w: for 1
    // and 3 they are -2 and -3, so z = -3 gives (6 - 3) / 3 = 1.
    m[10] = -(zFar + zNear) / deltaZ;
    // Makes w equal -z, the distance in front of the eye; m[15] must then lose its identity 1, or
    // w would be off by one.
    m[11] = -1.0;
    m[14] = -2.0 * zNear * zFar / deltaZ;
    m[15] = 0.0;
}

// r = a * b for column-major matrices (the product applies b first).
void multiplyMatrices(const double a[16], const double b[16], double r[16])
{
    // r is written while a and b are still being read, so it must be a separate array from both.
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            r[col * 4 + row] = a[0 * 4 + row] * b[col * 4 + 0] + a[1 * 4 + row] * b[col * 4 + 1] +
                               a[2 * 4 + row] * b[col * 4 + 2] + a[3 * 4 + row] * b[col * 4 + 3];
}

// Inverse by cofactors; false for a singular matrix.
bool invertMatrix(const double m[16], double out[16])
{
    // Collects the transposed cofactors, not yet divided by the determinant. Being a local buffer,
    // it lets out be the same array as m.
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
             m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
             m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
              m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
              m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row of m times the first column of inv, which reuses four cofactors already worked
    // out.
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // A determinant that is NaN or infinite is refused as well. out is written only after this
    // test, so a failure leaves it unchanged.
    if (det == 0.0 || !std::isfinite(det)) return false;
    det = 1.0 / det;
    for (int i = 0; i < 16; ++i) out[i] = inv[i] * det;
    return true;
}

// Takes a window position with depth winZ from 0 (near plane) to 1 (far plane) back to the
// coordinates modelView starts from. winY counts upwards from viewport[1]. On false, out is
// unchanged.
bool unProject(double winX, double winY, double winZ, const double modelView[16],
               const double projection[16], const int viewport[4], Point3& out)
{
    if (viewport[2] == 0 || viewport[3] == 0) return false;
    double combined[16], inverse[16];
    // modelView acts first on a point, so it stands on the right; one inversion then undoes both
    // steps.
    multiplyMatrices(projection, modelView, combined);
    if (!invertMatrix(combined, inverse)) return false;
    // Viewport fractions first, then the -1..1 cube: in a viewport 800 wide starting at 0, winX
    // 600 gives 0.75, then 0.5. The loop stops before in[3], since w has to stay 1.
    double in[4] = {(winX - viewport[0]) / viewport[2], (winY - viewport[1]) / viewport[3], winZ, 1.0};
    for (int i = 0; i < 3; ++i) in[i] = in[i] * 2.0 - 1.0;
    double o[4];
    for (int row = 0; row < 4; ++row)
        o[row] = inverse[0 * 4 + row] * in[0] + inverse[1 * 4 + row] * in[1] +
                 inverse[2 * 4 + row] * in[2] + inverse[3 * 4 + row] * in[3];
    // With w zero the point lies at infinity and the division below has no finite result.
    if (o[3] == 0.0) return false;
    out = {o[0] / o[3], o[1] / o[3], o[2] / o[3]};
    return true;
}

}  // namespace render
