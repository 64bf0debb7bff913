#include "render/Tessellation.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

namespace render {

namespace tessellation {

namespace {

// sin and cos of n + 1 equal steps around a circle (or half of one), in single
// precision: each angle is the single-precision step times the step number, its sine and
// cosine are taken in double and rounded to single. A negative n runs the other way
// round; the last entry closes the circle exactly (or lands on -1 for half a circle).
void circleTable(std::vector<float>& sint, std::vector<float>& cost, int n, bool halfCircle)
{
    const int size = std::abs(n);
    const float angle = (halfCircle ? 1 : 2) * static_cast<float>(M_PI) / static_cast<float>(n == 0 ? 1 : n);
    sint.assign(static_cast<size_t>(size) + 1, 0.0f);
    cost.assign(static_cast<size_t>(size) + 1, 0.0f);
    sint[0] = 0.0f;
    cost[0] = 1.0f;
    for (int i = 1; i < size; ++i) {
        sint[i] = static_cast<float>(std::sin(static_cast<double>(angle * static_cast<float>(i))));
        cost[i] = static_cast<float>(std::cos(static_cast<double>(angle * static_cast<float>(i))));
    }
    if (halfCircle) {
        sint[size] = 0.0f;
        cost[size] = -1.0f;
    } else {
        sint[size] = sint[0];
        cost[size] = cost[0];
    }
}

void push(std::vector<float>& to, float x, float y, float z)
{
    to.push_back(x);
    to.push_back(y);
    to.push_back(z);
}

// The cube's eight corners, its six face normals and its faces as four corners each,
// counter-clockwise seen from outside.
const float kCubeCorners[8][3] = {{.5f, .5f, .5f},   {-.5f, .5f, .5f},  {-.5f, -.5f, .5f}, {.5f, -.5f, .5f},
                                  {.5f, -.5f, -.5f}, {.5f, .5f, -.5f},  {-.5f, .5f, -.5f}, {-.5f, -.5f, -.5f}};
const float kCubeNormals[6][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
const unsigned char kCubeFaces[6][4] = {{0, 1, 2, 3}, {0, 3, 4, 5}, {0, 5, 6, 1},
                                        {1, 6, 7, 2}, {7, 4, 3, 2}, {4, 7, 6, 5}};

void drawSolid(const Mesh& m)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m.vertices.data());
    glNormalPointer(GL_FLOAT, 0, m.normals.data());
    if (m.strips > 1) {
        for (int s = 0; s < m.strips; ++s)
            glDrawElements(GL_TRIANGLE_STRIP, m.perStrip, GL_UNSIGNED_SHORT, m.indices.data() + s * m.perStrip);
    } else if (m.strips == 1) {
        glDrawElements(GL_TRIANGLES, m.perStrip, GL_UNSIGNED_SHORT, m.indices.data());
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

// Wire shapes: the strips (line strips of indices, or line loops of consecutive vertices
// when there are no indices), then the loops.
void drawWire(const Mesh& m, GLenum stripMode)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m.vertices.data());
    glNormalPointer(GL_FLOAT, 0, m.normals.data());
    if (m.indices.empty()) {
        for (int s = 0; s < m.strips; ++s) glDrawArrays(stripMode, s * m.perStrip, m.perStrip);
    } else {
        for (int s = 0; s < m.strips; ++s)
            glDrawElements(stripMode, m.perStrip, GL_UNSIGNED_SHORT, m.indices.data() + s * m.perStrip);
    }
    for (int l = 0; l < m.loops; ++l)
        glDrawElements(GL_LINE_LOOP, m.perLoop, GL_UNSIGNED_SHORT, m.loopIndices.data() + l * m.perLoop);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

}  // namespace

// The top pole, then slices points on each inner stack from the top down, then the
// bottom pole; the normal of a vertex is its direction from the centre.
Mesh sphereMesh(double radius, int slices, int stacks, bool wire)
{
    Mesh m;
    if (slices <= 0 || stacks < 2) return m;
    const int count = slices * (stacks - 1) + 2;
    if (count > 65535) return m;
    const float r = static_cast<float>(radius);
    std::vector<float> sin1, cos1, sin2, cos2;
    circleTable(sin1, cos1, -slices, false);
    circleTable(sin2, cos2, stacks, true);

    push(m.vertices, 0.0f, 0.0f, r);
    push(m.normals, 0.0f, 0.0f, 1.0f);
    for (int i = 1; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const float x = cos1[j] * sin2[i];
            const float y = sin1[j] * sin2[i];
            const float z = cos2[i];
            push(m.vertices, x * r, y * r, z * r);
            push(m.normals, x, y, z);
        }
    push(m.vertices, 0.0f, 0.0f, -r);
    push(m.normals, 0.0f, 0.0f, -1.0f);

    const unsigned short bottom = static_cast<unsigned short>(count - 1);
    auto index = [](int v) { return static_cast<unsigned short>(v); };
    if (wire) {
        // A line strip per slice from pole to pole, then a line loop per inner stack.
        m.strips = slices;
        m.perStrip = stacks + 1;
        for (int j = 0; j < slices; ++j) {
            m.indices.push_back(0);
            for (int i = 0; i < stacks - 1; ++i) m.indices.push_back(index(1 + j + i * slices));
            m.indices.push_back(bottom);
        }
        m.loops = stacks - 1;
        m.perLoop = slices;
        for (int i = 0; i < stacks - 1; ++i)
            for (int j = 0; j < slices; ++j) m.loopIndices.push_back(index(1 + i * slices + j));
        return m;
    }
    // One triangle strip per stack, each closed by repeating its first pair.
    m.strips = stacks;
    m.perStrip = (slices + 1) * 2;
    for (int j = 0; j < slices; ++j) {
        m.indices.push_back(index(j + 1));
        m.indices.push_back(0);
    }
    m.indices.push_back(1);
    m.indices.push_back(0);
    for (int i = 0; i < stacks - 2; ++i) {
        const int offset = 1 + i * slices;
        for (int j = 0; j < slices; ++j) {
            m.indices.push_back(index(offset + j + slices));
            m.indices.push_back(index(offset + j));
        }
        m.indices.push_back(index(offset + slices));
        m.indices.push_back(index(offset));
    }
    const int offset = 1 + (stacks - 2) * slices;
    for (int j = 0; j < slices; ++j) {
        m.indices.push_back(bottom);
        m.indices.push_back(index(offset + j));
    }
    m.indices.push_back(bottom);
    m.indices.push_back(index(offset));
    return m;
}

// Four vertices per face, each with the face's normal; a solid cube splits each face
// into the triangles (0 1 2) and (0 2 3) of its corners.
Mesh cubeMesh(double size, bool wire)
{
    Mesh m;
    const float s = static_cast<float>(size);
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) {
            const float* c = kCubeCorners[kCubeFaces[f][k]];
            push(m.vertices, s * c[0], s * c[1], s * c[2]);
            push(m.normals, kCubeNormals[f][0], kCubeNormals[f][1], kCubeNormals[f][2]);
        }
    if (wire) {
        m.strips = 6;
        m.perStrip = 4;
        return m;
    }
    static const unsigned char kSplit[6] = {0, 1, 2, 0, 2, 3};
    for (int f = 0; f < 6; ++f)
        for (unsigned char k : kSplit) m.indices.push_back(static_cast<unsigned short>(4 * f + k));
    m.strips = 1;
    m.perStrip = 36;
    return m;
}

void solidSphere(double radius, int slices, int stacks)
{
    const Mesh m = sphereMesh(radius, slices, stacks, false);
    if (!m.vertices.empty()) drawSolid(m);
}

void wireSphere(double radius, int slices, int stacks)
{
    const Mesh m = sphereMesh(radius, slices, stacks, true);
    if (!m.vertices.empty()) drawWire(m, GL_LINE_STRIP);
}

void solidCube(double size) { drawSolid(cubeMesh(size, false)); }

void wireCube(double size) { drawWire(cubeMesh(size, true), GL_LINE_LOOP); }

}  // namespace tessellation

}  // namespace render
