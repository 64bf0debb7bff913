/*
 * Draws a cluster's bonds and its bounding box as immediate-mode GL lines, with a cube at each
 * particle of the box drawing. Both functions filter particles first, then emit vertices scaled on
 * the CPU, in the space or, for bonds, on the flat map. The matrix stack is restored on return,
 * but the line width and colour stay as set here, so later drawing must set its own.
 */
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "analysis/Visibility.h"
#include "cluster/Cluster.h"
#include "render/BondWindow.h"
#include "render/DrawCluster.h"
#include "render/FlatMapRadius.h"
#include "render/Scene.h"
#include "render/Shapes.h"

using cluster::Cluster;
using cluster::kBondsMaxCount;
using cluster::kLargeDrawingFrom;

namespace render {

using analysis::inShellRange;
using analysis::passesClip;

namespace {


FlatPoint projectParticle(const Cluster& c, int i)
{
    const Point3& p = c.positions[i];
    return flatProject(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                       flatMapRadius(c.capa[i]));
}

// Both ends of a bond must pass this same test, so hiding a particle removes its bonds too.
bool bondEnd(const Cluster& c, int i)
{
    return inShellRange(c, i) && c.onFlag[i] == 1 && passesClip(c, c.positions[i]);
}

// Rounded down to a multiple of 0.01.
double floorHundredth(double b)
{
    // Negative values move away from zero: -0.123 gives floor(-12.3) = -13, hence -0.13.
    return std::floor(100.0 * b) * 0.01;
}

void vertex(double scale, double x, double y, double z)
{
    glVertex3d(scale * x, scale * y, scale * z);
}

}  // namespace

// Bonds join switched-on, visible particles of the same shell whose distance lies strictly
// inside (dMin, dMax). Each bond is met from both ends. Only the first 12 entries of a
// neighbour list exist, so a larger count is read as 12.
void drawBonds(Cluster& c, float scale, float dMin, float dMax)
{
    if (c.particleCount > kBondsMaxCount) return;
    glPushMatrix();
    glLineWidth(1.2f);
    glColor3f(0.2f, 0.2f, 0.2f);
    glBegin(GL_LINES);
    // The last particle is never a starting end; its bonds are drawn from their other end.
    for (int i = 0; i <= c.particleCount - 2; ++i) {
        if (!bondEnd(c, i)) continue;
        const FlatPoint fi = projectParticle(c, i);
        const int k = i + 1;
        // Neighbour data is 1-based in both particle and slot: i = 4 reads neighbours[5][1]
        // onwards, and a stored 9 means positions[8]. A count of zero skips the loop.
        const int count = std::min(12, c.neighbourCount[k]);
        for (int j = 1; j <= count; ++j) {
            const int n = c.neighbours[k][j] - 1;
            if (!bondEnd(c, n) || c.capa[n] != c.capa[i]) continue;
            const double d = std::sqrt(squaredDistance(c.positions[i], c.positions[n]));
            if (!bondInWindow(d, dMin, dMax)) continue;
            if (c.flatMap == 0) {
                vertex(scale, c.positions[i].x, c.positions[i].y, c.positions[i].z);
                vertex(scale, c.positions[n].x, c.positions[n].y, c.positions[n].z);
            } else {
                const FlatPoint fn = projectParticle(c, n);
                const float du = fi.u - fn.u;
                const float dv = fi.v - fn.v;
                // On the flat map a bond is dropped when either end carries the pole flag or when
                // the projected ends lie about 1.80 or more apart (the square root of 3.25),
                // measured before scaling.
                if (fi.poleFlag == 0 && fn.poleFlag == 0 && du * du + dv * dv < 3.25f) {
                    glVertex3f(scale * fi.u, scale * fi.v, 0.0f);
                    glVertex3f(scale * fn.u, scale * fn.v, 0.0f);
                }
            }
        }
    }
    glEnd();
    glPopMatrix();
}

// The bounding box of the visible particles (starting from particle 0 whatever its
// visibility), lines through every switched-on visible particle and a cube at each.
// The half-space filters do not apply here.
void drawLatticeBox(Cluster& c, float scale)
{
    // The lower limit protects the read of positions[0] just below.
    if (c.particleCount >= kLargeDrawingFrom || c.particleCount < 1) return;
    Point3 lo = c.positions[0], hi = c.positions[0];
    for (int i = 1; i < c.particleCount; ++i) {
        // onFlag is not tested here, so a switched-off particle within the shell range still
        // widens the box.
        if (!inShellRange(c, i)) continue;
        const Point3& p = c.positions[i];
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
        hi.z = std::max(hi.z, p.z);
    }
    // Both corners round downward, so the upper faces can lie up to 0.01 inside the outermost
    // centres: 1.237 becomes 1.23. The lines through the particles use the same rounding and
    // therefore end exactly on the box.
    const double x0 = floorHundredth(lo.x), y0 = floorHundredth(lo.y), z0 = floorHundredth(lo.z);
    const double x1 = floorHundredth(hi.x), y1 = floorHundredth(hi.y), z1 = floorHundredth(hi.z);
    const double s = scale;

    glPushMatrix();
    glLineWidth(0.4f);
    glColor3f(0.0f, 0.63f, 0.95f);
    glBegin(GL_LINES);
    // Four edges along each axis.
    const double ys[2] = {y0, y1}, zs[2] = {z0, z1}, xs[2] = {x0, x1};
    for (double y : ys)
        for (double z : zs) {
            vertex(s, x0, y, z);
            vertex(s, x1, y, z);
        }
    for (double x : xs)
        for (double z : zs) {
            vertex(s, x, y0, z);
            vertex(s, x, y1, z);
        }
    for (double x : xs)
        for (double y : ys) {
            vertex(s, x, y, z0);
            vertex(s, x, y, z1);
        }
    glEnd();

    for (int i = 0; i < c.particleCount; ++i) {
        if (c.onFlag[i] != 1 || !inShellRange(c, i)) continue;
        const Point3& p = c.positions[i];
        // The flat map only leaves out the three lines; the cubes keep their 3-D positions.
        if (c.flatMap == 0) {
            const double x = floorHundredth(p.x), y = floorHundredth(p.y), z = floorHundredth(p.z);
            glBegin(GL_LINES);
            vertex(s, x0, y, z);
            vertex(s, x1, y, z);
            vertex(s, x, y0, z);
            vertex(s, x, y1, z);
            vertex(s, x, y, z0);
            vertex(s, x, y, z1);
            glEnd();
        }
        // GL accepts no matrix calls between glBegin and glEnd, so the lines are closed for each
        // particle before its cube is moved. The cube sits at the unrounded position, and the
        // inner push and pop keep its translation from adding to the next one.
        glPushMatrix();
        glTranslatef(static_cast<float>(s * p.x), static_cast<float>(s * p.y),
                     static_cast<float>(s * p.z));
        solidCube(3.0);
        glPopMatrix();
    }
    glPopMatrix();
}

}  // namespace render
