// clustertool render against the viewer's window under Xvfb: for each display mode the
// picture the command draws with no display server is the frame the window shows,
// pixel for pixel (display modes are switched in the window with key p, which cycles
// 1, 2, 3, 0).

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../gui/GuiFixture.h"
#include "render/PngFile.h"
#include "support/ClusterFiles.h"

using render::readPng;

namespace gui {
namespace {

struct WindowCase {
    const char* name;
    const char* fixture;
    int width, height;                 // the window's size
    std::vector<std::string> example;  // cluster_examples arguments that write the fixture
    void (*write)(const std::string& path);   // or the test's own writer of it
};

// 1000 particles at uniformly random places in a ball of radius 6, with no least distance,
// so that many spheres cut each other: the curves where they do are decided by the depth
// test alone, at the depth buffer's precision.
void writeOverlappingCluster(const std::string& path) {
    std::uint64_t state = 1;
    const auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
    };
    Positions points;
    while (points.size() < 1000) {
        const Point3 q{12.0 * uniform() - 6.0, 12.0 * uniform() - 6.0, 12.0 * uniform() - 6.0};
        if (q.x * q.x + q.y * q.y + q.z * q.z <= 36.0) points.push_back(q);
    }
    testsupport::writeClusterFile(path, points);
}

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
    if (c.write != nullptr) {
        c.write(path(c.fixture));
    } else if (c.example.empty()) {
        copyFixture(c.fixture);
    } else {
        std::vector<std::string> args = {std::string(CLUSTERLAB_HELPER_DIR) + "/cluster_examples"};
        args.insert(args.end(), c.example.begin(), c.example.end());
        args.push_back(path(c.fixture));
        ASSERT_EQ(runTool(args, {}), 0);
    }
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
// 172 particles), the 38-particle cluster in a window resized to one that is not square,
// 1415 particles whose bonds cross many sphere edges: there a frame laid out bottom row
// first, unlike the window's, differs in a pixel; and 1000 randomly placed particles whose
// spheres cut each other, where a depth buffer of another precision than the window's
// differs along the curves of the cuts.
INSTANTIATE_TEST_SUITE_P(Clusters, RenderWindowTest,
                         ::testing::Values(WindowCase{"Icosahedron", "ico13.txt", 600, 600, {}, nullptr},
                                           WindowCase{"Lattice", "fcc172.txt", 600, 600, {}, nullptr},
                                           WindowCase{"WideWindow", "lj38_relaxed.txt", 500, 360, {}, nullptr},
                                           WindowCase{"ManyEdges", "ico1415.txt", 600, 600, {"ico", "7"}, nullptr},
                                           WindowCase{"OverlappingSpheres", "random1000.txt", 600, 600, {},
                                                      writeOverlappingCluster}),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

// Key B shows the particle numbers; --labels draws them off-screen in the same font.
TEST_F(GuiTest, LabelsAreTheWindowsLabels) {
    startOn("lj38_relaxed.txt");
    ASSERT_TRUE(viewer->key("B"));
    const std::string png = path("labels.png");
    ASSERT_EQ(runTool({binDir() + "/clustertool", "render", path("lj38_relaxed.txt"), "-o", png, "--labels"}, {}), 0);
    Image expected;
    ASSERT_TRUE(readPng(png, &expected.width, &expected.height, &expected.rgb));
    const auto black = [](Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; };
    EXPECT_GT(expected.count(black), 200);   // 38 numbers
    const Image shown = viewer->frameWhere([&](const Image& i) { return i.rgb == expected.rgb; }, 40);
    EXPECT_TRUE(shown.rgb == expected.rgb);
    quitViewer();
}

}  // namespace
}  // namespace gui

namespace gui {
namespace {


// The rows of a pop-up menu that hold dark text, as the first and last screen row of each.
std::vector<std::pair<int, int>> textRows(const Image& screen, const Box& menu) {
    std::vector<std::pair<int, int>> rows;
    bool inText = false;
    for (int y = menu.y0 + 3; y <= menu.y1 - 3; ++y) {
        int darkPixels = 0;
        for (int x = menu.x0 + 4; x <= menu.x1 - 4; ++x) {
            const Rgb c = screen.at(x, y);
            darkPixels += c.r < 80 && c.g < 80 && c.b < 80;
        }
        // Text, not a line of the window left unpainted.
        const bool dark = darkPixels > 0 && darkPixels < menu.width() / 2;
        if (dark && !inText) rows.push_back({y, y});
        if (dark) rows.back().second = y;
        inText = dark;
    }
    return rows;
}

// The dark pixels of a text row in the rightmost columns of the menu: the arrow of a
// submenu entry is a filled triangle there.
int darkAtRightEdge(const Image& screen, const Box& menu, const std::pair<int, int>& row) {
    int n = 0;
    for (int y = row.first; y <= row.second; ++y)
        for (int x = menu.x1 - 16; x <= menu.x1 - 3; ++x) {
            const Rgb c = screen.at(x, y);
            n += c.r < 80 && c.g < 80 && c.b < 80;
        }
    return n;
}

// The rows of the four submenu entries: the first row of text with dark pixels at the
// right edge is the first of them, and the others have the very same arrow there.
std::vector<int> submenuRows(const Image& screen, const Box& menu) {
    const auto rows = textRows(screen, menu);
    std::vector<int> arrows;
    int arrow = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        const int dark = darkAtRightEdge(screen, menu, rows[r]);
        if (arrow == 0) arrow = dark;
        if (dark > 0 && dark == arrow) arrows.push_back(static_cast<int>(r));
    }
    return arrows;
}

// The distance between the tops of the menu's entries, from the submenu rows' text.
int rowPitch(const Image& screen, const Box& menu) {
    const auto rows = textRows(screen, menu);
    const auto arrows = submenuRows(screen, menu);
    return arrows.size() == 4 ? rows[arrows[1]].first - rows[arrows[0]].first : 0;
}

// The entry number of "Save picture (PNG)". The toolkit picks entries by their place in
// the menu window, counted from its top, while under this server a tall menu's text may be
// drawn moved up by some rows; so the entries are counted, not looked up by where their
// text shows: the rows of text after the last submenu entry are the entries after the four
// submenus (14 entries come before them). Entries 100 and 101 ("Fit to window",
// "Shaded spheres") come before this one, 111 ("Export XYZ"), 112 and 113 ("Previous
// frame", "Next frame") after it.
int savePictureRow(const Image& screen, const Box& menu) {
    const auto rows = textRows(screen, menu);
    const auto arrows = submenuRows(screen, menu);
    if (arrows.size() != 4 || rowPitch(screen, menu) <= 0) return -1;
    const int lastArrow = arrows.back();
    const int after = static_cast<int>(rows.size()) - 1 - lastArrow;
    if (after < 1 || after > 6) return -1;
    return after <= 2 ? 14 : 16;
}

class MenuPictureTest : public GuiTest {};

// The entry writes the frame the window shows (without the menu over it) and prints the
// name; the picture is also the one clustertool render draws of the file.
TEST_F(MenuPictureTest, SavePictureEntryWritesTheShownFrame) {
    startOn("ico13.txt");
    const Image shown = viewer->frameWhere([](const Image& i) { return i.count(isGreen) > 100; });
    ASSERT_GT(shown.count(isGreen), 100);

    const Image screen0 = viewer->captureRoot();
    viewer->moveTo(420, 420);
    viewer->buttonDown(3);
    Box menu, previous;
    Image screen;
    for (int i = 0; i < 50; ++i) {
        previous = menu;
        screen = viewer->captureRoot();
        menu = changedBox(screen0, screen);
        if (menu.x1 >= 0 && menu == previous) break;
    }
    ASSERT_GE(menu.x1, 0) << "no menu appeared";
    // The ten command entries and the four colour submenus come first; the entries after
    // them keep the order of their values (100 and 101, then this one, 110, then 111).
    const int entry = savePictureRow(screen, menu);
    ASSERT_GE(entry, 0) << "the entries after the colour submenus were not found";
    viewer->moveToScreen(menu.x0 + menu.width() / 2, menu.y0 + 2 + rowPitch(screen, menu) * entry +
                                                          rowPitch(screen, menu) / 2);
    viewer->buttonUp(3);
    ASSERT_TRUE(viewer->waitFor("\nclusterlab-001.png\n", 1, 15000)) << viewer->console() << viewer->errors();

    Image saved;
    ASSERT_TRUE(readPng(path("clusterlab-001.png"), &saved.width, &saved.height, &saved.rgb));
    ASSERT_EQ(saved.width, 600);
    ASSERT_EQ(saved.height, 600);
    EXPECT_TRUE(saved.rgb == shown.rgb);
    const std::string rendered = path("rendered.png");
    ASSERT_EQ(runTool({binDir() + "/clustertool", "render", path("ico13.txt"), "-o", rendered}, {}), 0);
    Image drawn;
    ASSERT_TRUE(readPng(rendered, &drawn.width, &drawn.height, &drawn.rgb));
    EXPECT_TRUE(saved.rgb == drawn.rgb);
    // Only the picture was written: no temporary file is left beside it.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    quitViewer();
}

}  // namespace
}  // namespace gui
