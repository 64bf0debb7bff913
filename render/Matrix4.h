#pragma once
// The 4 x 4 matrix arithmetic the camera and picking share, with no graphics library:
// the arithmetic of gluPerspective and gluUnProject on column-major matrices (element
// [col * 4 + row]), as GL stores them.

#include "common/Positions.h"

namespace render {

// gluPerspective(fovy degrees, aspect, zNear, zFar) as a column-major matrix.
void perspectiveMatrix(double fovy, double aspect, double zNear, double zFar, double out[16]);

// r = a * b for column-major matrices (the product applies b first).
void multiplyMatrices(const double a[16], const double b[16], double r[16]);

// The inverse by cofactors; false for a singular matrix (a determinant of 0 or one that
// is not finite).
bool invertMatrix(const double m[16], double out[16]);

// Object coordinates of the window point (winX, winY, winZ). False when the combined
// matrix is singular or the point lies at infinity.
bool unProject(double winX, double winY, double winZ, const double modelView[16],
               const double projection[16], const int viewport[4], Point3& out);

}  // namespace render
