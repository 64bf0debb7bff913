#include "render/Shapes.h"

#include <GL/gl.h>

#include <map>
#include <memory>
#include <tuple>

#include "render/DrawingToolkit.h"
#include "render/SphereTriangles.h"

namespace render {

bool& shapeCaching()
{
    static bool enabled = true;
    return enabled;
}

namespace {

enum class Kind { SolidSphere, WireSphere, SolidCube };
using ShapeKey = std::tuple<Kind, double, int, int>;

// The shapes drawn so far, each a display list in the window's context. The map stays
// small: particles use seven shapes, the probe maps one per shade step.
std::map<ShapeKey, GLuint>& shapeLists()
{
    static std::map<ShapeKey, GLuint> lists;
    return lists;
}

constexpr size_t kMaxLists = 256;

void drawDirect(const ShapeKey& k)
{
    const double size = std::get<1>(k);
    switch (std::get<0>(k)) {
    case Kind::SolidSphere: drawingToolkit().solidSphere(size, std::get<2>(k), std::get<3>(k)); break;
    case Kind::WireSphere: drawingToolkit().wireSphere(size, std::get<2>(k), std::get<3>(k)); break;
    case Kind::SolidCube: drawingToolkit().solidCube(size); break;
    }
}

void draw(const ShapeKey& k)
{
    if (!shapeCaching()) {
        drawDirect(k);
        return;
    }
    auto& lists = shapeLists();
    auto found = lists.find(k);
    if (found == lists.end()) {
        GLuint id = lists.size() < kMaxLists ? glGenLists(1) : 0;
        if (id == 0) {
            drawDirect(k);
            return;
        }
        glNewList(id, GL_COMPILE);
        drawDirect(k);
        glEndList();
        found = lists.emplace(k, id).first;
    }
    glCallList(found->second);
}

}  // namespace

void solidSphere(double radius, int slices, int stacks)
{
    draw({Kind::SolidSphere, radius, slices, stacks});
}

// The triangles of each solid sphere drawn so far, read back on first use.
void solidSphere(double radius, int slices, int stacks, const EyeMatrix& eye, const ScreenView& screen)
{
    if (shapeCaching()) {
        static std::map<std::tuple<double, int, int>, std::unique_ptr<SphereTriangles>> spheres;
        auto& found = spheres[{radius, slices, stacks}];
        if (!found) found = std::make_unique<SphereTriangles>(radius, slices, stacks);
        if (found->draw(eye, screen)) return;
    }
    solidSphere(radius, slices, stacks);
}

void wireSphere(double radius, int slices, int stacks)
{
    draw({Kind::WireSphere, radius, slices, stacks});
}

void solidCube(double size)
{
    draw({Kind::SolidCube, size, 0, 0});
}

void EyeMatrix::load()
{
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
}

// A translation changes only the last column: m12' = m0*x + m4*y + m8*z + m12 and so on,
// summed left to right in single precision as the graphics library does.
void EyeMatrix::translate(float x, float y, float z)
{
    m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
    m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
    m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
    m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
}

void ScreenView::load()
{
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_VIEWPORT, viewport);
    GLint cullMode = 0, front = 0, polygonMode[2] = {0, 0}, sampleBuffers = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    glGetIntegerv(GL_FRONT_FACE, &front);
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    cullsBack = glIsEnabled(GL_CULL_FACE) && cullMode == GL_BACK && front == GL_CCW;
    bool arraysOn = false;
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_INDEX_ARRAY,
                         GL_TEXTURE_COORD_ARRAY, GL_EDGE_FLAG_ARRAY, GL_FOG_COORD_ARRAY,
                         GL_SECONDARY_COLOR_ARRAY})
        arraysOn = arraysOn || glIsEnabled(array);
    centresOnly = polygonMode[0] == GL_FILL && polygonMode[1] == GL_FILL && sampleBuffers == 0 &&
                  !glIsEnabled(GL_POLYGON_SMOOTH) && !arraysOn;
}

}  // namespace render
