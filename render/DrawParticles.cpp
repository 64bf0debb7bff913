#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "analysis/Visibility.h"
#include "cluster/Cluster.h"
#include "render/Camera.h"
#include "render/DrawCluster.h"
#include "render/DrawingToolkit.h"
#include "render/FlatMapRadius.h"
#include "render/Scene.h"
#include "render/Shapes.h"
#include "render/SphereTriangles.h"

using cluster::Cluster;
using cluster::kLargeDrawingFrom;

namespace render {

using analysis::inShellRange;
using analysis::passesClip;

using view::ParticleColours;

namespace {


// Bitmap fonts by their numbers in the Windows toolkit; number 6 (the default) is the
// 10-point Helvetica, and numbers without a bitmap font fall back to it.
LabelFont labelFontFor(int id)
{
    switch (id) {
    case 2: return kFont9By15;
    case 3: return kFont8By13;
    case 4: return kFontTimesRoman10;
    case 5: return kFontTimesRoman24;
    case 7: return kFontHelvetica12;
    case 8: return kFontHelvetica18;
    default: return kFontHelvetica10;
    }
}

// The frame's shape of a particle, of the size particleShapeSize gives.
void drawShape(int mode, bool on, bool large, double size, const EyeMatrix& eye, const ScreenView& screen)
{
    if (size <= 0.0) return;
    if (mode == 0) {
        wireSphere(size, 4, 2);
    } else if (mode == 1) {
        if (large) solidCube(2.0 * size);
        else solidSphere(size, on ? 30 : 10, on ? 30 : 10, eye, screen);
    } else {
        solidSphere(size, 10, 10, eye, screen);
    }
}

// A lit solid sphere: in the cached form the triangles that can reach a pixel centre,
// each corner with the toolkit's normal; otherwise (or when the normals could not be
// read back) the whole sphere. Either way the same picture.
void litSphere(double radius, int slices, int stacks, const EyeMatrix& eye, const ScreenView& screen)
{
    if (shapeCaching()) {
        static std::map<std::tuple<double, int, int>, std::unique_ptr<SphereTriangles>> spheres;
        auto& found = spheres[{radius, slices, stacks}];
        if (!found) {
            found = std::make_unique<SphereTriangles>(radius, slices, stacks);
            found->readNormals();
        }
        if (found->draw(eye, screen, true)) return;
    }
    solidSphere(radius, slices, stacks);
}

// The same shapes lit by the light the display pass set up; the wire spheres of mode 0
// stay flat.
void drawShadedShape(int mode, bool on, bool large, double size, const EyeMatrix& eye, const ScreenView& screen)
{
    if (mode == 0 || size <= 0.0) {
        drawShape(mode, on, large, size, eye, screen);
        return;
    }
    glEnable(GL_LIGHTING);
    if (mode == 1 && large) solidCube(2.0 * size);
    else if (mode == 1) litSphere(size, on ? 30 : 10, on ? 30 : 10, eye, screen);
    else litSphere(size, 10, 10, eye, screen);
    glDisable(GL_LIGHTING);
}

void line(float x, float y, float z)
{
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(x, y, z);
    glEnd();
}

// Force arrow along -g: a thin shaft of 0.85 of the length, then five ever thinner
// segments. Every translation is mirrored in eye so the recorded point is the tip.
void drawArrow(const Point3& g, double k, EyeMatrix& eye)
{
    const float sx = static_cast<float>(-0.85 * k * g.x);
    const float sy = static_cast<float>(-0.85 * k * g.y);
    const float sz = static_cast<float>(-0.85 * k * g.z);
    glLineWidth(1.0f);
    line(sx, sy, sz);
    glTranslatef(sx, sy, sz);
    eye.translate(sx, sy, sz);
    const float hx = static_cast<float>(-(0.15 / 6) * k * g.x);
    const float hy = static_cast<float>(-(0.15 / 6) * k * g.y);
    const float hz = static_cast<float>(-(0.15 / 6) * k * g.z);
    for (int j = 0; j < 5; ++j) {
        glLineWidth(static_cast<float>(10.0 - 1.75 * j));
        line(hx, hy, hz);
        glTranslatef(hx, hy, hz);
        eye.translate(hx, hy, hz);
    }
    glLineWidth(1.0f);
}

void drawLabel(const Cluster& c, int i, float scale)
{
    glPushMatrix();
    glColor3f(0.0f, 0.0f, 0.0f);
    glRasterPos2f(c.eyeX[i] / scale, c.eyeY[i] / scale);
    char text[32];
    std::snprintf(text, sizeof text, "   %d", i);
    const LabelFont font = labelFontFor(c.labelFont);
    for (const char* ch = text; *ch != '\0'; ++ch) drawingToolkit().bitmapCharacter(font, *ch);
    glPopMatrix();
}

}  // namespace

void drawParticles(Cluster& c, float scale, int showGradient, int mode, int uniformColour, int shaded, double radius,
                   const ParticleColours& colours)
{
    double G = 1.0;
    if (showGradient == 1) {
        const double largest = c.GradLj();
        if (largest != 0.0) G = largest;
    }
    const bool large = c.particleCount >= kLargeDrawingFrom;
    const bool cached = shapeCaching();
    EyeMatrix base{};
    ScreenView screen{};
    if (cached) {
        base.load();
        screen.load();
    }

    for (int i = 0; i < c.particleCount; ++i) {
        if (!inShellRange(c, i)) continue;
        const Point3& p = c.positions[i];
        if (!passesClip(c, p)) continue;
        glPushMatrix();
        float tx, ty, tz;
        if (c.flatMap == 0) {
            tx = static_cast<float>(scale * p.x);
            ty = static_cast<float>(scale * p.y);
            tz = static_cast<float>(scale * p.z);
        } else {
            const FlatPoint f = flatProject(static_cast<float>(p.x), static_cast<float>(p.y),
                                            static_cast<float>(p.z), flatMapRadius(c.capa[i]));
            tx = scale * f.u;
            ty = scale * f.v;
            tz = 0.0f;
        }
        glTranslatef(tx, ty, tz);
        EyeMatrix eye = base;
        eye.translate(tx, ty, tz);

        // By shell, large clusters taking one colour whatever the shell (or as a figure asks).
        float colour[3];
        particleColour(c, i, uniformColour, colours, colour);
        glColor3f(colour[0], colour[1], colour[2]);

        const bool on = c.onFlag[i] == 1;
        const double size = particleShapeSize(mode, on, large, radius);
        if (shaded == 1) drawShadedShape(mode, on, large, size, eye, screen);
        else drawShape(mode, on, large, size, eye, screen);

        if (!c.gradient.empty() && showGradient == 1 && on && i < static_cast<int>(c.gradient.size()))
            drawArrow(c.gradient[i], scale / G, eye);

        if (!cached) eye.load();
        c.eyeX[i] = eye.m[12];
        c.eyeY[i] = eye.m[13];
        c.eyeZ[i] = eye.m[14];

        if (c.showLabels == 1 && on) drawLabel(c, i, scale);
        glPopMatrix();
    }
}

namespace {

// The place drawParticles translates particle i to, scaled (its position or its spot on
// the flat map).
void drawnPlace(const Cluster& c, int i, float scale, float& tx, float& ty, float& tz)
{
    const Point3& p = c.positions[i];
    if (c.flatMap == 0) {
        tx = static_cast<float>(scale * p.x);
        ty = static_cast<float>(scale * p.y);
        tz = static_cast<float>(scale * p.z);
        return;
    }
    const FlatPoint f = flatProject(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                                    flatMapRadius(c.capa[i]));
    tx = scale * f.u;
    ty = scale * f.v;
    tz = 0.0f;
}

}  // namespace

void drawOutlines(const Cluster& c, float scale, int mode, double radius, bool orthographic, float width)
{
    if ((mode != 1 && mode != 2) || width <= 0.0f) return;
    const bool large = c.particleCount >= kLargeDrawingFrom;
    if (large && mode == 1) return;   // cubes
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    int viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Eye units per pixel: at depth d through the perspective, everywhere through the
    // parallel projection.
    const double pixelPerDepth = 2.0 * kCameraTanHalfFov / std::max(1, viewport[3]);
    const double pixelFlat = 2.0 * kOrthographicHalfHeight / std::max(1, viewport[3]);
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glLineWidth(width);
    glColor3f(0.1f, 0.1f, 0.1f);
    glPushMatrix();
    glLoadIdentity();   // the outlines are worked out in eye coordinates
    constexpr int kSteps = 96;
    for (int i = 0; i < c.particleCount; ++i) {
        if (!inShellRange(c, i) || !passesClip(c, c.positions[i])) continue;
        const double size = particleShapeSize(mode, c.onFlag[i] == 1, large, radius);
        if (size <= 0.0) continue;
        float tx, ty, tz;
        drawnPlace(c, i, scale, tx, ty, tz);
        const double e[3] = {m[0] * tx + m[4] * ty + m[8] * tz + m[12], m[1] * tx + m[5] * ty + m[9] * tz + m[13],
                             m[2] * tx + m[6] * ty + m[10] * tz + m[14]};
        // The line runs half its width outside the sphere's edge, so all of it shows.
        const double pixel = orthographic ? pixelFlat : pixelPerDepth * std::max(0.0, -e[2]);
        const double r = size + 0.5 * width * pixel;
        // The circle where the rays of the projection graze the sphere: its centre, its
        // radius and two unit vectors across it.
        double centre[3] = {e[0], e[1], e[2]}, across = r;
        double u[3] = {1, 0, 0}, w[3] = {0, 1, 0};
        if (!orthographic) {
            const double d2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
            if (!(d2 > r * r)) continue;   // the eye inside the sphere: no outline
            const double d = std::sqrt(d2), k = 1.0 - r * r / d2;
            for (int a = 0; a < 3; ++a) centre[a] = e[a] * k;
            across = r * std::sqrt(k);
            const double n[3] = {e[0] / d, e[1] / d, e[2] / d};
            // u: perpendicular to the line of sight, w = n x u.
            const double pick[3] = {std::fabs(n[0]) < 0.9 ? 1.0 : 0.0, std::fabs(n[0]) < 0.9 ? 0.0 : 1.0, 0.0};
            const double dot = pick[0] * n[0] + pick[1] * n[1];
            double len = 0.0;
            for (int a = 0; a < 3; ++a) u[a] = pick[a] - dot * n[a], len += u[a] * u[a];
            len = std::sqrt(len);
            for (int a = 0; a < 3; ++a) u[a] /= len;
            w[0] = n[1] * u[2] - n[2] * u[1];
            w[1] = n[2] * u[0] - n[0] * u[2];
            w[2] = n[0] * u[1] - n[1] * u[0];
        }
        // Every point moved towards the eye along its own ray (the parallel projection's
        // ray is the z axis) by a fiftieth of the radius: the picture does not change,
        // the depth test puts the line in front of the sphere's rim.
        const double lift = 0.02 * r;
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < kSteps; ++k) {
            const double t = 2.0 * 3.14159265358979323846 * k / kSteps;
            const double ct = std::cos(t), st = std::sin(t);
            double q[3];
            for (int a = 0; a < 3; ++a) q[a] = centre[a] + across * (ct * u[a] + st * w[a]);
            if (orthographic) {
                q[2] += lift;
            } else {
                const double dq = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
                const double f = dq > lift ? 1.0 - lift / dq : 1.0;
                for (double& x : q) x *= f;
            }
            glVertex3d(q[0], q[1], q[2]);
        }
        glEnd();
    }
    glPopMatrix();
    glPopAttrib();
}

}  // namespace render
