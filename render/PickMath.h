#pragma once
// The matrix arithmetic of picking, with no graphics library: the projection that the
// reshape callback loads and the window-to-object unprojection (the arithmetic of
// gluPerspective and gluUnProject on column-major 4 x 4 matrices).

#include <functional>

#include "cluster/Cluster.h"
#include "cluster/Point3.h"

// gluPerspective(fovy degrees, aspect, zNear, zFar) as a column-major matrix.
void perspectiveMatrix(double fovy, double aspect, double zNear, double zFar, double out[16]);

// Object coordinates of the window point (winX, winY, winZ). False when the combined
// matrix is singular or the point lies at infinity.
bool unProject(double winX, double winY, double winZ, const double modelView[16],
               const double projection[16], const int viewport[4], Point3& out);

// The viewport and the matrices a pick is made with.
struct PickMatrices {
    int viewport[4] = {0, 0, 600, 600};
    double modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Where the pick commands read the matrices from (default: identity model-view, the
// 45-degree perspective of a 600 x 600 window). The toolkit wiring points it at glGet*;
// tests replace it.
std::function<PickMatrices()>& pickMatricesSource();

// Index of the first particle (in index order, within the shell range) whose recorded
// eye position lies within 2 eye units of the pointer ray at (x, y); -1 for none.
int hitTest(const Cluster& c, int x, int y, const PickMatrices& m);
