#pragma once
// The matrix arithmetic of picking, with no graphics library: the projection that the
// reshape callback loads and the window-to-object unprojection (the arithmetic of
// gluPerspective and gluUnProject on column-major 4 x 4 matrices).

#include "cluster/Point3.h"

// gluPerspective(fovy degrees, aspect, zNear, zFar) as a column-major matrix.
void perspectiveMatrix(double fovy, double aspect, double zNear, double zFar, double out[16]);

// Object coordinates of the window point (winX, winY, winZ). False when the combined
// matrix is singular or the point lies at infinity.
bool unProject(double winX, double winY, double winZ, const double modelView[16],
               const double projection[16], const int viewport[4], Point3& out);
