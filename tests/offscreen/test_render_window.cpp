// clustertool render against the viewer's window under Xvfb: for each display mode the
// picture the command draws with no display server is the frame the window shows,
// pixel for pixel (display modes are switched in the window with key p, which cycles
// 1, 2, 3, 0).

#include <string>
#include <vector>

#include "../gui/GuiFixture.h"
#include "render/PngFile.h"

namespace gui {
namespace {

struct WindowCase {
    const char* name;
    const char* fixture;
    int width, height;   // the window's size
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class RenderWindowTest : public GuiTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    // The picture of the fixture file drawn by clustertool in this display mode.
    Image rendered(const WindowCase& c, int mode) {
        const std::string png = path("mode" + std::to_string(mode) + ".png");
        const int status = runTool({binDir() + "/clustertool", "render", path(c.fixture), "-o", png, "--size",
                                    std::to_string(c.width) + "x" + std::to_string(c.height), "--mode",
                                    std::to_string(mode)},
                                   {});
        EXPECT_EQ(status, 0);
        Image img;
        EXPECT_TRUE(readPng(png, &img.width, &img.height, &img.rgb)) << png;
        return img;
    }

    static long differing(const Image& a, const Image& b) {
        if (a.width != b.width || a.height != b.height) return -1;
        long n = 0;
        for (size_t i = 0; i < a.rgb.size(); i += 3)
            n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
        return n;
    }
};

TEST_P(RenderWindowTest, PictureIsTheWindowsFrameInEveryDisplayMode) {
    const WindowCase& c = GetParam();
    copyFixture(c.fixture);
    viewer = std::make_unique<Viewer>(x, dir);
    std::string why;
    ASSERT_TRUE(viewer->start({"-geometry", "+0+0", c.fixture}, &why)) << why;
    // The viewer opens 600 x 600; another size comes from resizing the window.
    if (c.width != 600 || c.height != 600)
        runTool({"xdotool", "windowsize", viewer->window(), std::to_string(c.width), std::to_string(c.height)},
                {x.envEntry()});
    for (int mode : {1, 2, 3, 0}) {
        SCOPED_TRACE("display mode " + std::to_string(mode));
        if (mode != 1) {
            ASSERT_TRUE(viewer->key("p"));
        }
        const Image expected = rendered(c, mode);
        ASSERT_EQ(expected.width, c.width);
        ASSERT_EQ(expected.height, c.height);
        // The redraw after the key comes asynchronously: wait for a frame that matches.
        const Image shown = viewer->frameWhere([&](const Image& i) { return differing(i, expected) == 0; }, 40);
        EXPECT_EQ(differing(shown, expected), 0) << shown.width << "x" << shown.height;
        EXPECT_GT(expected.count(isNotWhite), 50);
    }
    quitViewer();
}

// A small cluster (the 13-particle icosahedron), a lattice cut (bonds in the wider window,
// 172 particles), the 38-particle cluster in a window resized to one that is not square.
INSTANTIATE_TEST_SUITE_P(Clusters, RenderWindowTest,
                         ::testing::Values(WindowCase{"Icosahedron", "ico13.txt", 600, 600},
                                           WindowCase{"Lattice", "fcc172.txt", 600, 600},
                                           WindowCase{"WideWindow", "lj38_relaxed.txt", 500, 360}),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace gui
