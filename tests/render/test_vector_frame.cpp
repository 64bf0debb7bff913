// The vector figure's scene against the frame the drawing code makes of the same view,
// in an off-screen context: painted from the back to the front, its discs cover the very
// pixels the frame's spheres cover, in their colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/Load.h"
#include "render/OffscreenContext.h"
#include "render/OffscreenToolkit.h"
#include "render/Scene.h"
#include "render/SceneDraw.h"
#include "render/VectorScene.h"
#include "tests/support/ClusterFiles.h"
#include "tests/support/LatticeCuts.h"

using render::applyStartUpGraphicsState;
using render::applyWindowProjection;
using render::drawScene;
using render::OffscreenContext;
using render::offscreenToolkit;
using render::useDrawingToolkit;
using render::VectorDisc;
using render::VectorScene;
using render::vectorSceneOf;

using analysis::loadCluster;

using view::ViewState;

namespace {

using view::view;

constexpr int kSize = 300;

// The colour the discs give each pixel, painted farthest first: -1 for background.
std::vector<int> paintedDiscs(const VectorScene& s)
{
    std::vector<int> owner(static_cast<std::size_t>(s.width * s.height), -1);
    std::vector<double> depth(owner.size(), 1e300);
    for (std::size_t k = 0; k < s.discs.size(); ++k) {
        const VectorDisc& d = s.discs[k];
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const double dx = x + 0.5 - d.x, dy = y + 0.5 - d.y;
                const std::size_t at = static_cast<std::size_t>(y * s.width + x);
                if (dx * dx + dy * dy <= d.radius * d.radius && d.depth < depth[at]) {
                    depth[at] = d.depth;
                    owner[at] = static_cast<int>(k);
                }
            }
    }
    return owner;
}

class VectorFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.open(kSize, kSize, &why)) << why;
        useDrawingToolkit(offscreenToolkit());
        applyStartUpGraphicsState();
        applyWindowProjection(kSize, kSize);
    }
    void TearDown() override { view = ViewState(); }

    OffscreenContext context;
    std::string why;
};

// A turned, zoomed and moved view of a cluster with shells of several colours: the discs
// match the frame's spheres pixel for pixel but for their rims (a sphere of 30 slices is a
// polygon), and every disc's centre has its colour in the frame unless a nearer disc
// covers it.
TEST_F(VectorFrameTest, DiscsCoverTheFramesSpheres)
{
    testsupport::writeClusterFile("c.txt", testsupport::fccCut(79));
    view.currentCluster = loadCluster("c.txt");
    ASSERT_TRUE(view.currentCluster);
    view.dsp_wire_flag = 0;
    view.sceneScale = 30.0f;
    view.particleRadius = 0.45f;   // spheres that overlap in the picture, as a figure draws them
    view.rotX = 25.0f;
    view.rotY = -40.0f;
    view.rotZ = 10.0f;
    view.transX = 4.0f;
    view.transY = -3.0f;
    drawScene(view);
    const std::vector<unsigned char> frame = context.readRgb();   // bottom row first, as the scene
    const VectorScene s = vectorSceneOf(view, kSize, kSize);
    ASSERT_EQ(s.discs.size(), 79u);
    const std::vector<int> owner = paintedDiscs(s);
    int covered = 0, differ = 0;
    for (std::size_t at = 0; at < owner.size(); ++at) {
        const unsigned char* px = &frame[at * 3];
        const bool background = px[0] == 255 && px[1] == 255 && px[2] == 255;
        if (owner[at] >= 0) ++covered;
        if (owner[at] < 0) {
            if (!background) ++differ;
            continue;
        }
        const float* c = s.discs[static_cast<std::size_t>(owner[at])].colour;
        for (int k = 0; k < 3; ++k)
            if (std::abs(px[k] - static_cast<int>(std::lround(c[k] * 255))) > 1) {
                ++differ;
                break;
            }
    }
    ASSERT_GT(covered, 2000);
    EXPECT_LT(differ, covered / 25) << differ << " of " << covered;
}

}  // namespace
