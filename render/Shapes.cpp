#include "render/Shapes.h"

#include <GL/freeglut.h>

#include <map>
#include <tuple>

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
    case Kind::SolidSphere: glutSolidSphere(size, std::get<2>(k), std::get<3>(k)); break;
    case Kind::WireSphere: glutWireSphere(size, std::get<2>(k), std::get<3>(k)); break;
    case Kind::SolidCube: glutSolidCube(size); break;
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
