#include <GL/gl.h>
#include <GL/glu.h>

#include "render/Camera.h"
#include "render/DrawCluster.h"
#include "render/DrawingToolkit.h"
#include "render/Scene.h"
#include "render/SceneDraw.h"
#include "render/Shapes.h"

using cluster::Cluster;

namespace render {

using view::ViewState;

void drawReferenceFrame(float scale)
{
    const double s = scale;
    const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    glPushMatrix();
    // Set once: the y and z shafts keep the width the previous arrowhead left (2.75).
    glLineWidth(2.0f);
    for (int axis = 0; axis < 3; ++axis) {
        double unit[3] = {0, 0, 0};
        unit[axis] = 1.0;
        glColor3f(colours[axis][0], colours[axis][1], colours[axis][2]);
        glBegin(GL_LINES);
        glVertex3d(0.0, 0.0, 0.0);
        glVertex3d(0.25 * s * unit[0], 0.25 * s * unit[1], 0.25 * s * unit[2]);
        glEnd();
        glPushMatrix();
        glTranslatef(static_cast<float>(0.25 * s * unit[0]), static_cast<float>(0.25 * s * unit[1]),
                     static_cast<float>(0.25 * s * unit[2]));
        for (int j = 0; j < 4; ++j) {
            glLineWidth(static_cast<float>(8.0 - 1.75 * j));
            const double h = 0.0075 * s;
            glBegin(GL_LINES);
            glVertex3d(0.0, 0.0, 0.0);
            glVertex3d(h * unit[0], h * unit[1], h * unit[2]);
            glEnd();
            glTranslatef(static_cast<float>(h * unit[0]), static_cast<float>(h * unit[1]),
                         static_cast<float>(h * unit[2]));
        }
        glPopMatrix();
    }
    glPopMatrix();
}

static void drawProbeSphere(const ViewState& v)
{
    const float s = v.sceneScale;
    glPushMatrix();
    glTranslatef(static_cast<float>(s * v.x_sph), static_cast<float>(s * v.y_sph),
                 static_cast<float>(s * v.z_sph));
    glColor3f(0.5f, 0.5f, 0.5f);
    wireSphere(1.0, 5, 5);   // fixed-size centre marker
    glColor4f(0.5f, 0.5f, 0.5f, 0.925f);
    drawingToolkit().wireSphere(s * v.r_sph, 20, 20);
    glPopMatrix();
}

static void drawCurrent(ViewState& v, Cluster& c)
{
    const float s = v.sceneScale;
    if (v.displayMode < 3) {
        drawParticles(c, s, v.showGradient, v.displayMode, v.uniformColour, v.shadedSpheres, v.particleRadius * s,
                      v.colours);
        if (v.outlineWidth > 0.0f)
            drawOutlines(c, s, v.displayMode, v.particleRadius * s, v.orthographic == 1, v.outlineWidth);
    }
    switch (v.dsp_wire_flag) {
    case 1: drawBonds(c, s, 0.9f, 1.1f); break;
    case 2: drawBonds(c, s, 0.8f, 1.2f); break;
    case 3:
        drawBonds(c, s, 0.9f, 1.1f);
        drawLatticeBox(c, s);
        break;
    default: break;
    }
    if (v.energyMapMode == 1) {
        drawShellEnergySpheres(c, s, v.mapRadiusLow, v.mapRadiusHigh, v.mapRadiusSteps, v.mapLayers,
                               v.mapRingPoints);
    } else if (v.energyMapMode == 2) {
        drawEnergyGrid(c, s, v.gridHalfWidth, v.gridStepsX, v.gridStepsY, v.gridStepsZ);
    }
    if (v.showProbeSphere == 1 && v.flatMapMode == 0) drawProbeSphere(v);
}

// The overlay is drawn one display mode lower (remainder with the sign of the dividend:
// modes 0..3 give -1..2), always with its 0.9..1.1 bonds unless colours are uniform.
static void drawOverlay(ViewState& v, Cluster& o)
{
    const float s = v.sceneScale;
    drawParticles(o, s, v.showGradient, (v.displayMode - 1) % 4, v.uniformColour, v.shadedSpheres,
                  v.particleRadius * s, v.colours);
    if (v.uniformColour != 1) drawBonds(o, s, 0.9f, 1.1f);
    drawProbeMap(o, s);
}

// "Shaded spheres": one light at the eye, and the shapes' own colours as their material,
// so a sphere's middle shows its base colour and its rim a third of it. Set for one frame
// (the particle drawing switches the lighting on around each solid shape) and taken back
// at its end, so the flat picture's state is untouched.
static void beginShading()
{
    glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT);
    const GLfloat atEye[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat diffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glPushMatrix();
    glLoadIdentity();   // the light's position is taken in eye coordinates
    glLightfv(GL_LIGHT0, GL_POSITION, atEye);
    glPopMatrix();
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_LIGHT0);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat noSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, noSpecular);
}

void drawScene(ViewState& v)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    const bool shaded = v.shadedSpheres == 1;
    if (shaded) beginShading();
    glPushMatrix();
    applySceneTransform(v);
    if (v.showAxes == 1) drawReferenceFrame(v.sceneScale);
    if (v.currentCluster) drawCurrent(v, *v.currentCluster);
    if (v.overlayCluster) drawOverlay(v, *v.overlayCluster);
    glPopMatrix();
    if (shaded) glPopAttrib();
}

void displayScene(ViewState& v)
{
    drawScene(v);
    drawingToolkit().swapBuffers();
}

void applyStartUpGraphicsState()
{
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void applyWindowProjection(int width, int height)
{
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    applyCameraProjection(static_cast<double>(width) / static_cast<double>(height));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void applyWindowProjection(int width, int height, const ViewState& v)
{
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    applyViewProjection(v, static_cast<double>(width) / static_cast<double>(height));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace render
