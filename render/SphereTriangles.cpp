#include "render/SphereTriangles.h"

#include <GL/gl.h>
#include <GL/glu.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>

#include "render/Camera.h"
#include "render/DrawingToolkit.h"
#include "render/Shapes.h"

namespace render {

namespace {

// How far, in pixels, a window coordinate the graphics library computes may lie from the
// one worked out here in double precision and still leave the choice of triangles sound.
// Single-precision transforms are off by well under a thousandth of a pixel for vertices
// in front of the near plane, and the rasterizer snaps vertices to 1/256 of a pixel.
constexpr double kMargin = 0.01;

// Draws in feedback mode (GL_3D, or GL_3D_COLOR for lit colours) under the given
// matrices and viewport and returns the values the library wrote, or an empty vector
// when the buffer overflowed.
std::vector<float> feedbackOf(const std::function<void()>& drawIt, const double projection[16],
                              const double modelView[16], const int viewport[4], size_t capacity,
                              GLenum type = GL_3D)
{
    std::vector<float> buffer(capacity);
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_POLYGON_BIT | GL_TRANSFORM_BIT);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(modelView);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), type, buffer.data());
    glRenderMode(GL_FEEDBACK);
    drawIt();
    const GLint written = glRenderMode(GL_RENDER);
    // The library keeps the buffer's address; point it at storage that outlives this call.
    static GLfloat parked[1];
    glFeedbackBuffer(1, GL_3D, parked);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    if (written < 0) return {};
    buffer.resize(static_cast<size_t>(written));
    return buffer;
}

// The triangles of a feedback record, nine values each (x y z of three vertices); false
// when the record holds anything but triangles.
bool trianglesOf(const std::vector<float>& feedback, std::vector<float>& triangles)
{
    triangles.clear();
    for (size_t i = 0; i < feedback.size();) {
        if (feedback[i] != static_cast<float>(GL_POLYGON_TOKEN) || i + 11 > feedback.size() ||
            feedback[i + 1] != 3.0f)
            return false;
        triangles.insert(triangles.end(), feedback.begin() + i + 2, feedback.begin() + i + 11);
        i += 11;
    }
    return true;
}

// Pixel-centre numbers are floor(v) = truncate(v + 2^28) - 2^28 for window values v
// clamped to +-1e8 (the sum is positive, so truncating floors it). The sum keeps 24 bits
// of fraction: a value within 2^-25 below a whole number rounds up to it, which gives one
// more, never one less, and so only widens the range of candidate centres, for the last
// centre floor(v) as for the first one -floor(-v). (Folding the margin into the offset
// moves it by at most 2^-24 pixel, far inside its slack.)
constexpr double kFloorOffset = 268435456.0;

// True when the point (px, py) lies farther than reach beyond the line of one of the
// triangle's edges, on the side away from the triangle. orientation is the sign of the
// triangle's signed area (0 when its corners are on one line: then either side counts).
// Edge lengths are taken as |dx| + |dy|, never less than the true length.
inline bool beyondEdge(double px, double py, double ax, double ay, double bx, double by,
                       double orientation, double reach)
{
    const double dx = bx - ax, dy = by - ay;
    const double side = dx * (py - ay) - dy * (px - ax);
    const double limit = reach * (std::fabs(dx) + std::fabs(dy));
    return ((orientation >= 0.0) & (side < -limit)) | ((orientation <= 0.0) & (side > limit));
}

inline bool beyondAnEdge(double px, double py, double ax, double ay, double bx, double by,
                         double cx, double cy, double orientation, double reach)
{
    return beyondEdge(px, py, ax, ay, bx, by, orientation, reach) |
           beyondEdge(px, py, bx, by, cx, cy, orientation, reach) |
           beyondEdge(px, py, cx, cy, ax, ay, orientation, reach);
}

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The two views a copy of the sphere is checked under: the start-up projection, and a
// near and a far model-view turned about an oblique axis (radius: the sphere's).
struct CheckView {
    double projection[16];
    double modelView[16];
};

std::vector<CheckView> checkViews(double radius)
{
    const float views[2][7] = {{0.37f, -0.61f, -6.0f * static_cast<float>(radius), 23.0f, 1.0f, 0.3f, 0.2f},
                               {13.456f, -7.7f, -280.0f, -141.0f, 0.2f, 1.0f, -0.7f}};
    std::vector<CheckView> out;
    for (const auto& view : views) {
        CheckView c;
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        applyCameraProjection(1.0);
        glGetDoublev(GL_PROJECTION_MATRIX, c.projection);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(view[0], view[1], view[2]);
        glRotatef(view[3], view[4], view[5], view[6]);
        glGetDoublev(GL_MODELVIEW_MATRIX, c.modelView);
        glPopMatrix();
        out.push_back(c);
    }
    return out;
}

}  // namespace

// The capture: with an identity model-view, a projection that sends object coordinate
// `axis` to clip x scaled by a power of two, and a viewport whose window transform undoes
// that scale, window x is the object coordinate itself, with no rounding anywhere. Three
// passes give x, y and z of every vertex as the toolkit computed them.
SphereTriangles::SphereTriangles(double radius, int slices, int stacks)
    : radius_(radius), slices_(slices), stacks_(stacks)
{
    if (!(radius > 0.0) || slices < 2 || stacks < 2) return;
    // The largest power-of-two scale (at most 1) that keeps the sphere within half the
    // clip volume, and the viewport width that maps clip x back to object x exactly.
    double scale = 1.0;
    while (radius * scale > 0.5) scale *= 0.5;
    GLint maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    const double width = 2.0 / scale;
    if (width > maxViewport[0] || width > maxViewport[1]) return;
    const int w = static_cast<int>(width);
    const int viewport[4] = {-w / 2, -w / 2, w, w};

    const size_t capacity = static_cast<size_t>(11) * 2 * slices * stacks + 1024;
    auto sphere = [&] { drawingToolkit().solidSphere(radius, slices, stacks); };
    std::vector<float> passes[3];
    for (int axis = 0; axis < 3; ++axis) {
        double projection[16] = {0};
        projection[axis * 4 + 0] = scale;
        projection[((axis + 1) % 3) * 4 + 1] = scale;
        projection[((axis + 2) % 3) * 4 + 2] = scale;
        projection[15] = 1.0;
        if (!trianglesOf(feedbackOf(sphere, projection, kIdentity, viewport, capacity), passes[axis]))
            return;
        if (passes[axis].empty() || passes[axis].size() != passes[0].size()) return;
    }

    // Distinct vertices by their exact coordinates; each must lie on the sphere.
    std::map<std::array<std::uint32_t, 3>, unsigned short> numbers;
    const size_t corners = passes[0].size() / 3;
    for (size_t k = 0; k < corners; ++k) {
        const float v[3] = {passes[0][3 * k], passes[1][3 * k], passes[2][3 * k]};
        const double r = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
        if (!(std::fabs(r - radius) <= 1e-5 * radius)) return;
        std::array<std::uint32_t, 3> key;
        std::memcpy(key.data(), v, sizeof v);
        auto found = numbers.find(key);
        if (found == numbers.end()) {
            if (numbers.size() >= 65535) return;
            found = numbers.emplace(key, static_cast<unsigned short>(numbers.size())).first;
            vertices_.insert(vertices_.end(), v, v + 3);
        }
        triangles_.push_back(found->second);
    }

    // Every triangle that is not degenerate must wind counter-clockwise seen from outside,
    // as the toolkit draws its front faces.
    for (size_t t = 0; t < triangles_.size(); t += 3) {
        const float* a = &vertices_[3 * triangles_[t]];
        const float* b = &vertices_[3 * triangles_[t + 1]];
        const float* c = &vertices_[3 * triangles_[t + 2]];
        const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double outward = n[0] * (double(a[0]) + b[0] + c[0]) + n[1] * (double(a[1]) + b[1] + c[1]) +
                               n[2] * (double(a[2]) + b[2] + c[2]);
        if (outward < 0.0) return;
    }

    ok_ = reproduces(vertices_, triangles_);
}

// The triangles read back, drawn under viewer-like perspective views, must give the
// library's feedback of the toolkit's sphere under the same views bit for bit: the same
// window coordinates and depths, triangle by triangle, in the same order.
bool SphereTriangles::reproduces(const std::vector<float>& vertices, const std::vector<unsigned short>& triangles)
{
    const size_t capacity = static_cast<size_t>(11) * (triangles.size() / 3) + 1024;
    const int viewport[4] = {0, 0, 600, 600};
    auto sphere = [&] { drawingToolkit().solidSphere(radius_, slices_, stacks_); };
    // Submitted as the frames submit them: the corners in a plain array, nine values per
    // triangle.
    std::vector<float> corners;
    for (unsigned short v : triangles) corners.insert(corners.end(), &vertices[3 * v], &vertices[3 * v] + 3);
    auto copy = [&] {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, corners.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
        glPopClientAttrib();
    };
    for (const CheckView& view : checkViews(radius_)) {
        const double* projection = view.projection;
        const double* modelView = view.modelView;
        const auto expected = feedbackOf(sphere, projection, modelView, viewport, capacity);
        if (expected.empty() || expected != feedbackOf(copy, projection, modelView, viewport, capacity))
            return false;
    }
    return true;
}

// ---- normals -------------------------------------------------------------------------------

namespace {

// Lit feedback of a drawing: per triangle, the three corners' window positions and lit
// colours (GL_3D_COLOR), under the given projection and an identity model-view, with
// the lights and material that setUpLights makes (called with an identity model-view).
std::vector<float> litFeedbackOf(const std::function<void()>& drawIt, const std::function<void()>& setUpLights,
                                 const double projection[16], const double modelView[16], const int viewport[4],
                                 size_t capacity)
{
    glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    setUpLights();
    glPopMatrix();
    glEnable(GL_LIGHTING);
    std::vector<float> buffer = feedbackOf(drawIt, projection, modelView, viewport, capacity, GL_3D_COLOR);
    glPopAttrib();
    return buffer;
}

// Three directional lights along +x, +y, +z (sign +1) or their opposites, each lighting
// one colour channel, nothing else: a corner's lit colour is then max(0, sign * n) per
// component of its normal n, exactly (the products with 1 and 0 round nothing).
void axisLights(float sign)
{
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    for (int axis = 0; axis < 3; ++axis) {
        const GLenum light = GL_LIGHT0 + axis;
        GLfloat direction[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        GLfloat colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        direction[axis] = sign;
        colour[axis] = 1.0f;
        glLightfv(light, GL_POSITION, direction);
        glLightfv(light, GL_DIFFUSE, colour);
        glLightfv(light, GL_AMBIENT, black);
        glLightfv(light, GL_SPECULAR, black);
        glEnable(light);
    }
}

// A light like the viewer's: at the eye, with ambient light, on a coloured material.
void checkLight()
{
    const GLfloat atEye[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat diffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    const GLfloat material[4] = {0.95f, 0.38f, 0.38f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, atEye);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glEnable(GL_LIGHT0);
}

constexpr size_t kLitTriangle = 2 + 3 * 7;   // token, count, three corners of x y z r g b a

}  // namespace

bool SphereTriangles::readNormals()
{
    if (normalsRead_ != 0) return normalsRead_ == 1;
    normalsRead_ = -1;
    if (!ok_) return false;
    const size_t capacity = kLitTriangle * (triangles_.size() / 3) + 1024;
    const int viewport[4] = {0, 0, 600, 600};
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double projection[16] = {0.5 / radius_, 0, 0, 0, 0, 0.5 / radius_, 0, 0, 0, 0, 0.5 / radius_, 0,
                                   0, 0, 0, 1};
    auto sphere = [&] { drawingToolkit().solidSphere(radius_, slices_, stacks_); };
    std::vector<float> lit[2];
    for (int pass = 0; pass < 2; ++pass) {
        const float sign = pass == 0 ? 1.0f : -1.0f;
        lit[pass] = litFeedbackOf(sphere, [sign] { axisLights(sign); }, projection, identity, viewport, capacity);
        if (lit[pass].size() != kLitTriangle * (triangles_.size() / 3)) return false;
    }
    std::vector<float> normals(vertices_.size(), 0.0f);
    std::vector<char> seen(vertices_.size() / 3, 0);
    for (size_t k = 0; k < triangles_.size(); ++k) {
        const size_t at = (k / 3) * kLitTriangle + 2 + (k % 3) * 7 + 3;   // the corner's red
        if (lit[0][(k / 3) * kLitTriangle] != static_cast<float>(GL_POLYGON_TOKEN)) return false;
        float n[3];
        for (int a = 0; a < 3; ++a) {
            const float plus = lit[0][at + a], minus = lit[1][at + a];
            if (plus != 0.0f && minus != 0.0f) return false;
            n[a] = plus - minus;
        }
        const size_t v = triangles_[k];
        if (seen[v] && (normals[3 * v] != n[0] || normals[3 * v + 1] != n[1] || normals[3 * v + 2] != n[2]))
            return false;   // one vertex with two normals: not a copy the arrays can make
        seen[v] = 1;
        std::copy(n, n + 3, &normals[3 * v]);
    }
    normals_ = std::move(normals);
    if (!reproducesLit()) {
        normals_.clear();
        return false;
    }
    normalsRead_ = 1;
    return true;
}

// The lit copies must give the toolkit's lit feedback bit for bit, under a light like the
// viewer's and viewer-like views.
bool SphereTriangles::reproducesLit()
{
    const size_t capacity = kLitTriangle * (triangles_.size() / 3) + 1024;
    const int viewport[4] = {0, 0, 600, 600};
    auto sphere = [&] { drawingToolkit().solidSphere(radius_, slices_, stacks_); };
    std::vector<float> corners, normals;
    for (unsigned short v : triangles_) {
        corners.insert(corners.end(), &vertices_[3 * v], &vertices_[3 * v] + 3);
        normals.insert(normals.end(), &normals_[3 * v], &normals_[3 * v] + 3);
    }
    auto copy = [&] {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, corners.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles_.size()));
        glPopClientAttrib();
    };
    for (const CheckView& view : checkViews(radius_)) {
        const double* projection = view.projection;
        const double* modelView = view.modelView;
        const auto expected = litFeedbackOf(sphere, checkLight, projection, modelView, viewport, capacity);
        if (expected.empty() || expected != litFeedbackOf(copy, checkLight, projection, modelView, viewport, capacity))
            return false;
    }
    return true;
}

namespace {
struct Corner {
    double x, y;
    int lowX, highX, lowY, highY;
};
}  // namespace

bool SphereTriangles::draw(const EyeMatrix& eye, const ScreenView& screen, bool withNormals)
{
    if (!ok_ || !screen.centresOnly || (withNormals && normalsRead_ != 1)) return false;
    // Clip coordinates = projection * model-view * vertex, composed here in double. The
    // particles of a frame differ only in their translations, so the part that does not
    // depend on the translation is worked out per vertex once for all spheres that share it.
    double m[16];
    const double* p = screen.projection;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            m[col * 4 + row] = p[row] * eye.m[col * 4] + p[4 + row] * eye.m[col * 4 + 1] +
                               p[8 + row] * eye.m[col * 4 + 2] + p[12 + row] * eye.m[col * 4 + 3];
    const size_t count = vertices_.size() / 3;
    if (!std::equal(m, m + 12, linear_) || padded_ == 0) {
        std::copy(m, m + 12, linear_);
        // Padded to an even length with copies of the last vertex, for the pairs below.
        padded_ = count + count % 2;
        for (int row = 0; row < 4; ++row) {
            clip_[row].resize(padded_);
            for (size_t k = 0; k < padded_; ++k) {
                const size_t v = std::min(k, count - 1);
                clip_[row][k] = m[row] * vertices_[3 * v] + m[4 + row] * vertices_[3 * v + 1] +
                                m[8 + row] * vertices_[3 * v + 2];
            }
        }
        window_[0].resize(padded_);
        window_[1].resize(padded_);
        for (int a = 0; a < 2; ++a) {
            centreLow_[a].resize(padded_);
            centreHigh_[a].resize(padded_);
        }
    }
    const double* vp = screen.viewport;
    const double halfX = 0.5 * vp[2], halfY = 0.5 * vp[3];
    const double centreX = vp[0] + halfX, centreY = vp[1] + halfY;
    const double* clipX = clip_[0].data();
    const double* clipY = clip_[1].data();
    const double* clipZ = clip_[2].data();
    const double* clipW = clip_[3].data();
    double* winX = window_[0].data();
    double* winY = window_[1].data();
    int* lowX = centreLow_[0].data();
    int* lowY = centreLow_[1].data();
    int* highX = centreHigh_[0].data();
    int* highY = centreHigh_[1].data();
#if defined(__SSE2__)
    // Two vertices at a time; the per-vertex arrays are padded to an even length.
    const __m128d kW = _mm_set1_pd(m[15]), kZ = _mm_set1_pd(m[14]);
    const __m128d kX = _mm_set1_pd(m[12]), kY = _mm_set1_pd(m[13]);
    const __m128d kCentreX = _mm_set1_pd(centreX), kCentreY = _mm_set1_pd(centreY);
    const __m128d kHalfX = _mm_set1_pd(halfX), kHalfY = _mm_set1_pd(halfY);
    const __m128d kLow = _mm_set1_pd(-1e8), kHigh = _mm_set1_pd(1e8);
    const __m128d kNear = _mm_set1_pd(1e-6), kDepth = _mm_set1_pd(1.0 - 1e-5);
    const __m128d kUp = _mm_set1_pd(kMargin - 0.5 + kFloorOffset);
    const __m128d kDown = _mm_set1_pd(kMargin + 0.5 + kFloorOffset);
    const __m128i kOffset = _mm_set1_epi32(static_cast<int>(kFloorOffset));
    // Set in a lane when a vertex lies behind the eye or outside (or at the edge of) the
    // depth range, where the library would clip its triangles: the whole sphere is drawn.
    __m128d outside = _mm_setzero_pd();
    for (size_t k = 0; k < padded_; k += 2) {
        const __m128d w = _mm_add_pd(_mm_loadu_pd(clipW + k), kW);
        const __m128d z = _mm_add_pd(_mm_loadu_pd(clipZ + k), kZ);
        const __m128d depthLimit = _mm_mul_pd(w, kDepth);
        outside = _mm_or_pd(outside, _mm_cmpnlt_pd(kNear, w));   // !(w > 1e-6)
        outside = _mm_or_pd(outside, _mm_cmpnlt_pd(_mm_sub_pd(_mm_setzero_pd(), depthLimit), z));
        outside = _mm_or_pd(outside, _mm_cmpnlt_pd(z, depthLimit));
        const __m128d inverse = _mm_div_pd(_mm_set1_pd(1.0), w);
        const __m128d cx = _mm_mul_pd(_mm_mul_pd(_mm_add_pd(_mm_loadu_pd(clipX + k), kX), inverse), kHalfX);
        const __m128d cy = _mm_mul_pd(_mm_mul_pd(_mm_add_pd(_mm_loadu_pd(clipY + k), kY), inverse), kHalfY);
        const __m128d x = _mm_min_pd(_mm_max_pd(_mm_add_pd(kCentreX, cx), kLow), kHigh);
        const __m128d y = _mm_min_pd(_mm_max_pd(_mm_add_pd(kCentreY, cy), kLow), kHigh);
        _mm_storeu_pd(winX + k, x);
        _mm_storeu_pd(winY + k, y);
        // Pixel centres lie at n + 0.5: the first one at or above the coordinate less the
        // margin and the last one at or below it plus the margin, by number n (see
        // kFloorOffset for the rounding).
        const __m128i highXs = _mm_sub_epi32(_mm_cvttpd_epi32(_mm_add_pd(x, kUp)), kOffset);
        const __m128i highYs = _mm_sub_epi32(_mm_cvttpd_epi32(_mm_add_pd(y, kUp)), kOffset);
        const __m128i lowXs = _mm_sub_epi32(kOffset, _mm_cvttpd_epi32(_mm_sub_pd(kDown, x)));
        const __m128i lowYs = _mm_sub_epi32(kOffset, _mm_cvttpd_epi32(_mm_sub_pd(kDown, y)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(highX + k), highXs);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(highY + k), highYs);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lowX + k), lowXs);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lowY + k), lowYs);
    }
    if (_mm_movemask_pd(outside) != 0) return false;
#else
    // One vertex at a time, the same arithmetic as the paired form above.
    bool outside = false;
    const double up = kMargin - 0.5 + kFloorOffset, down = kMargin + 0.5 + kFloorOffset;
    const int offset = static_cast<int>(kFloorOffset);
    for (size_t k = 0; k < padded_; ++k) {
        const double w = clipW[k] + m[15];
        const double z = clipZ[k] + m[14];
        const double depthLimit = w * (1.0 - 1e-5);
        outside = outside || !(1e-6 < w) || !(0.0 - depthLimit < z) || !(z < depthLimit);
        const double inverse = 1.0 / w;
        double x = centreX + (clipX[k] + m[12]) * inverse * halfX;
        double y = centreY + (clipY[k] + m[13]) * inverse * halfY;
        x = x > -1e8 ? x : -1e8;
        x = x < 1e8 ? x : 1e8;
        y = y > -1e8 ? y : -1e8;
        y = y < 1e8 ? y : 1e8;
        winX[k] = x;
        winY[k] = y;
        highX[k] = static_cast<int>(x + up) - offset;
        highY[k] = static_cast<int>(y + up) - offset;
        lowX[k] = offset - static_cast<int>(down - x);
        lowY[k] = offset - static_cast<int>(down - y);
    }
    if (outside) return false;
#endif

    // First the triangles that hold no pixel centre in x or in y between their corners
    // are set aside, without branches; the rest are looked at closer.
    const size_t triangles = triangles_.size() / 3;
    candidates_.resize(triangles);
    size_t candidateCount = 0;
    const unsigned short* corner = triangles_.data();
    const double backLimit = screen.cullsBack ? 1.0 : 0.0;
    for (size_t t = 0; t < triangles; ++t) {
        const unsigned short i = corner[3 * t], j = corner[3 * t + 1], k = corner[3 * t + 2];
        // The pixel centres between the lowest and the highest corner, widened by the
        // margin, by number: none in x or none in y, and the triangle holds no centre even
        // with every corner moved by the margin.
        const int firstX = std::min(std::min(lowX[i], lowX[j]), lowX[k]);
        const int lastX = std::max(std::max(highX[i], highX[j]), highX[k]);
        const int firstY = std::min(std::min(lowY[i], lowY[j]), lowY[k]);
        const int lastY = std::max(std::max(highY[i], highY[j]), highY[k]);
        candidates_[candidateCount] = static_cast<unsigned short>(t);
        candidateCount += (lastX >= firstX) & (lastY >= firstY);
    }

    kept_.resize(9 * candidateCount);
    if (withNormals) keptNormals_.resize(9 * candidateCount);
    size_t keptCount = 0;
    const double reach = 1.5 * kMargin;
    for (size_t n = 0; n < candidateCount; ++n) {
        const size_t t = candidates_[n];
        const unsigned short i = corner[3 * t], j = corner[3 * t + 1], k = corner[3 * t + 2];
        const Corner a{winX[i], winY[i], lowX[i], highX[i], lowY[i], highY[i]};
        const Corner b{winX[j], winY[j], lowX[j], highX[j], lowY[j], highY[j]};
        const Corner c{winX[k], winY[k], lowX[k], highX[k], lowY[k], highY[k]};
        const int firstX = std::min(std::min(a.lowX, b.lowX), c.lowX);
        const int lastX = std::max(std::max(a.highX, b.highX), c.highX);
        const int firstY = std::min(std::min(a.lowY, b.lowY), c.lowY);
        const int lastY = std::max(std::max(a.highY, b.highY), c.highY);
        const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
        const double ux = bx - ax, uy = by - ay, vx = cx - ax, vy = cy - ay;
        // Twice the signed window area, positive for counter-clockwise corners. Moving
        // every corner by up to the margin changes it by at most 2*sqrt(2)*margin times two
        // edge lengths plus 8*margin^2: a triangle beyond that on the clockwise side stays
        // clockwise, and the library culls it.
        const double area2 = ux * vy - vx * uy;
        const double edges = std::fabs(ux) + std::fabs(uy) + std::fabs(vx) + std::fabs(vy);
        const bool back = backLimit * area2 < -(3.0 * kMargin * edges + 10.0 * kMargin * kMargin);
        // A few candidate centres: with every corner moved by up to the margin (at most
        // sqrt(2)*margin away) the triangle stays within that distance of where it is here,
        // so a centre farther than that from it, beyond one of its edges, stays uncovered.
        // Triangles with more candidate centres are drawn as they are.
        const double orientation = area2 > 0.0 ? 1.0 : (area2 < 0.0 ? -1.0 : 0.0);
        const int spanX = lastX - firstX, spanY = lastY - firstY;   // both at least 0 here
        bool covers;
        if (back) {
            covers = false;
        } else if (spanX == 0 && spanY == 0) {
            covers = !beyondAnEdge(firstX + 0.5, firstY + 0.5, ax, ay, bx, by, cx, cy, orientation, reach);
        } else if (spanX <= 3 && spanY <= 3 && (spanX + 1) * (spanY + 1) <= 4) {
            covers = false;
            for (int py = firstY; py <= lastY && !covers; ++py)
                for (int px = firstX; px <= lastX && !covers; ++px)
                    covers = !beyondAnEdge(px + 0.5, py + 0.5, ax, ay, bx, by, cx, cy, orientation, reach);
        } else {
            covers = true;
        }
        // The corners go out as they are, nine values per triangle.
        float* out = &kept_[keptCount];
        std::copy_n(&vertices_[3 * i], 3, out);
        std::copy_n(&vertices_[3 * j], 3, out + 3);
        std::copy_n(&vertices_[3 * k], 3, out + 6);
        if (withNormals) {
            float* normal = &keptNormals_[keptCount];
            std::copy_n(&normals_[3 * i], 3, normal);
            std::copy_n(&normals_[3 * j], 3, normal + 3);
            std::copy_n(&normals_[3 * k], 3, normal + 6);
        }
        keptCount += covers ? 9 : 0;
    }
    if (keptCount == 0) return true;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, kept_.data());
    if (withNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, keptNormals_.data());
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(keptCount / 3));
    if (withNormals) glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    return true;
}

}  // namespace render
