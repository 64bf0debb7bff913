#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "analysis/Visibility.h"
#include "cluster/Cluster.h"
#include "render/DrawCluster.h"
#include "render/DrawingToolkit.h"
#include "render/FlatMapRadius.h"
#include "render/Scene.h"
#include "render/Shapes.h"
#include "render/SphereTriangles.h"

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

void drawParticles(Cluster& c, float scale, int showGradient, int mode, int uniformColour, int shaded, double radius)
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

        // Large clusters take one colour whatever the shell.
        if (large) {
            glColor3f(0.0f, 0.63f, 0.95f);
        } else {
            const float* colour = shellColour(uniformColour == 1 ? 1 : c.capa[i]);
            glColor3f(colour[0], colour[1], colour[2]);
        }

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
