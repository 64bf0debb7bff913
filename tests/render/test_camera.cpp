// The camera's pure arithmetic against what its GL calls load, in an off-screen context:
// the pick math and the fit work with the same perspective and the same order of turns
// as the frames.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/Camera.h"
#include "render/OffscreenContext.h"

using render::applyCameraProjection;
using render::applySceneTransform;
using render::cameraProjectionMatrix;
using render::kCameraFovY;
using render::kCameraTanHalfFov;
using render::OffscreenContext;
using render::SceneTurn;

using view::ViewState;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(context.open(16, 16, &why)) << why; }

    // The current matrix of this mode after loading the identity and running apply.
    template <class Apply>
    static void matrixOf(GLenum mode, GLenum query, Apply apply, double out[16])
    {
        glMatrixMode(mode);
        glLoadIdentity();
        apply();
        glGetDoublev(query, out);
    }

    OffscreenContext context;
    std::string why;
};

TEST_F(CameraTest, ProjectionMatrixIsTheOneGlLoads)
{
    EXPECT_NEAR(kCameraTanHalfFov, std::tan(kCameraFovY / 2.0 * 3.14159265358979323846 / 180.0), 1e-16);
    for (const double aspect : {1.0, 800.0 / 600.0, 0.25}) {
        double gl[16], pure[16];
        matrixOf(GL_PROJECTION, GL_PROJECTION_MATRIX, [&] { applyCameraProjection(aspect); }, gl);
        cameraProjectionMatrix(aspect, pure);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(pure[i], gl[i], 1e-6 * (1.0 + std::fabs(gl[i]))) << aspect << " " << i;
    }
}

// Turns about single axes and about all three at once: a wrong order of the turns or a
// wrong sign of one sine moves the point.
TEST_F(CameraTest, SceneTurnIsTheModelViewWithoutItsTranslation)
{
    struct Angles {
        float x, y, z;
    };
    const Angles cases[] = {{30, 0, 0}, {0, 40, 0}, {0, 0, 50}, {30, 40, 50}, {350, 95, 181}, {120, 300, 10}};
    const Point3 points[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5, -2.25, 3.0}};
    for (const Angles& a : cases) {
        ViewState v;
        v.rotX = a.x;
        v.rotY = a.y;
        v.rotZ = a.z;
        v.transX = 2.5f;
        v.transY = -1.0f;
        v.transZ = -300.0f;
        double m[16];
        matrixOf(GL_MODELVIEW, GL_MODELVIEW_MATRIX, [&] { applySceneTransform(v); }, m);
        EXPECT_EQ(m[12], v.transX);
        EXPECT_EQ(m[13], v.transY);
        EXPECT_EQ(m[14], v.transZ);
        const SceneTurn turn(v);
        for (const Point3& p : points) {
            const Point3 q = turn(p);
            EXPECT_NEAR(q.x, m[0] * p.x + m[4] * p.y + m[8] * p.z, 1e-5) << a.x << " " << a.y << " " << a.z;
            EXPECT_NEAR(q.y, m[1] * p.x + m[5] * p.y + m[9] * p.z, 1e-5) << a.x << " " << a.y << " " << a.z;
            EXPECT_NEAR(q.z, m[2] * p.x + m[6] * p.y + m[10] * p.z, 1e-5) << a.x << " " << a.y << " " << a.z;
        }
    }
}

}  // namespace
