// Handling the viewer with the pointer and the added menu entries, in a real window
// under Xvfb: drags turn and move the picture as the keys do, the wheel zooms as s and S,
// the fit frames the whole cluster, shading changes the picture only while it is on,
// and modifier keys pressed alone print nothing.

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "common/Positions.h"

namespace gui {
namespace {

// Rows of the right-button menu: ten entries, four colour submenus, then ours.
constexpr int kFitRow = 14, kShadedRow = 15;

bool sameFrame(const Image& a, const Image& b) { return !a.empty() && a.width == b.width && a.rgb == b.rgb; }

// A point turned as the display pass turns the scene: about x by ax degrees after
// about y by ay degrees.
Point3 turned(const Point3& p, double ax, double ay) {
    const double d = 3.14159265358979323846 / 180.0;
    const double x1 = std::cos(ay * d) * p.x + std::sin(ay * d) * p.z;
    const double z1 = -std::sin(ay * d) * p.x + std::cos(ay * d) * p.z;
    return {x1, std::cos(ax * d) * p.y - std::sin(ax * d) * z1, std::sin(ax * d) * p.y + std::cos(ax * d) * z1};
}

// The particle that a pick at window pixel (x, y) hits in a 600 x 600 window: the first
// one in index order whose eye position lies within 2 units of the pointer's ray at its
// own depth; -1 for none.
int pickedAt(const Positions& turnedPoints, double s, int x, int y) {
    const double t = std::tan(22.5 * 3.14159265358979323846 / 180.0);
    const double nx = 2.0 * x / 600.0 - 1.0, ny = 2.0 * (600 - y - 1) / 600.0 - 1.0;
    for (size_t v = 0; v < turnedPoints.size(); ++v) {
        const Point3& q = turnedPoints[v];
        const double depth = 300.0 - s * q.z;
        const double rx = nx * t * depth, ry = ny * t * depth;
        if ((rx - s * q.x) * (rx - s * q.x) + (ry - s * q.y) * (ry - s * q.y) < 4.0) return static_cast<int>(v);
    }
    return -1;
}

class PointerTest : public GuiTest {
protected:
    void startSpreadIcosahedron(const std::vector<std::string>& extra = {}) {
        copyFixture("ico13.txt");
        viewer = std::make_unique<Viewer>(x, dir);
        std::vector<std::string> args = {"-geometry", "+0+0"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("ico13.txt");
        std::string why;
        ASSERT_TRUE(viewer->start(args, &why)) << why;
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(viewer->key("s"));
    }

    // The frame once it equals the expected one (the redraw follows the report).
    Image frameEqualTo(const Image& expected) const {
        return viewer->frameWhere([&](const Image& i) { return sameFrame(i, expected); }, 40);
    }
    Image frameOtherThan(const Image& previous) const {
        return viewer->frameWhere([&](const Image& i) { return !i.empty() && !sameFrame(i, previous); }, 40);
    }
    // The same once the menu (drawn over the window at +0+0) has gone.
    Image frameAfterMenu(const MenuBox& m, const Image& previous) const {
        return viewer->frameWhere([&](const Image& i) {
            int menuGrey = 0;
            for (int y = m.box.y0; y <= m.box.y1; ++y)
                for (int x = m.box.x0; x <= m.box.x1; ++x) menuGrey += i.at(x, y) == Rgb{178, 178, 178};
            return !i.empty() && !sameFrame(i, previous) && menuGrey == 0;
        }, 40);
    }
    // The report count stays put for a while: nothing more was printed.
    bool noFurtherReport(int count) const {
        viewer->frameWhere([](const Image&) { return false; }, 3);
        return viewer->reports() == count;
    }
};

TEST_F(PointerTest, DragTurnsLikeArrowPressesAndPickingFollows) {
    startSpreadIcosahedron();
    const Image flat = viewer->frameWhere([](const Image& i) { return isRed(i.at(300, 300)); });
    ASSERT_TRUE(isRed(flat.at(300, 300)));

    // A left drag of 30 pixels to the right turns by 15 degrees: one report at its end.
    int reports = viewer->reports();
    viewer->drag(1, 200, 300, 230, 300, 3);
    ASSERT_TRUE(viewer->waitFor("|g|=", reports + 1));
    EXPECT_TRUE(noFurtherReport(reports + 1));
    const Image turnedY = frameOtherThan(flat);
    ASSERT_FALSE(sameFrame(turnedY, flat));

    // Shift + left arrow turns back by the same 15 degrees, Shift + right forward again:
    // the very same pixels.
    ASSERT_TRUE(viewer->key("shift+Left"));
    EXPECT_TRUE(sameFrame(frameEqualTo(flat), flat));
    ASSERT_TRUE(viewer->key("shift+Right"));
    EXPECT_TRUE(sameFrame(frameEqualTo(turnedY), turnedY));

    // A drag of 30 pixels down turns about x by 15 degrees: fifteen presses of the up
    // arrow turn it back, fifteen of the down arrow forward again.
    reports = viewer->reports();
    viewer->drag(1, 300, 100, 300, 130, 2);
    ASSERT_TRUE(viewer->waitFor("|g|=", reports + 1));
    const Image turnedXY = frameOtherThan(turnedY);
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(viewer->key("Up"));
    EXPECT_TRUE(sameFrame(frameEqualTo(turnedY), turnedY));
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(viewer->key("Down"));
    EXPECT_TRUE(sameFrame(frameEqualTo(turnedXY), turnedXY));

    // Picking at the pointer uses the turned picture: key t at a particle's new place.
    const double s = scaleAfterPresses(4);
    Positions q;
    for (const Point3& p : particles(path("ico13.txt"))) q.push_back(turned(p, 15, 15));
    ASSERT_EQ(q.size(), 13u);
    int target = -1;
    Pixel at{0, 0};
    for (int v = 12; v >= 1 && target < 0; --v) {
        const Pixel px = projectedPixel(q[v].x, q[v].y, q[v].z, s);
        if (pickedAt(q, s, px.x, px.y) == v) {
            target = v;
            at = px;
        }
    }
    ASSERT_GE(target, 1);
    ASSERT_TRUE(viewer->keyAt("t", at.x, at.y));
    char expected[32];
    std::snprintf(expected, sizeof expected, "Cto sel pto=1 V=%03d ", target);
    EXPECT_NE(viewer->console().find(expected), std::string::npos) << viewer->console();
    quitViewer();
}

// Tipped over by half a turn about x, the scene's y axis points down the screen: a drag
// to the right then turns as the left arrow does, so the side facing the eye goes right.
TEST_F(PointerTest, DragOnTheTippedOverSceneTurnsWithThePointer) {
    startSpreadIcosahedron();
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(viewer->key("shift+Down"));
    const Image tipped = viewer->frameWhere([](const Image& i) { return isRed(i.at(300, 300)); });
    ASSERT_TRUE(isRed(tipped.at(300, 300)));

    const int reports = viewer->reports();
    viewer->drag(1, 200, 300, 230, 300, 3);
    ASSERT_TRUE(viewer->waitFor("|g|=", reports + 1));
    const Image dragged = frameOtherThan(tipped);
    ASSERT_FALSE(sameFrame(dragged, tipped));
    ASSERT_TRUE(viewer->key("shift+Right"));
    EXPECT_TRUE(sameFrame(frameEqualTo(tipped), tipped));
    ASSERT_TRUE(viewer->key("shift+Left"));
    EXPECT_TRUE(sameFrame(frameEqualTo(dragged), dragged));
    quitViewer();
}

TEST_F(PointerTest, MiddleOrShiftDragMovesThePictureWithThePointer) {
    startSpreadIcosahedron();
    const Image before = viewer->frameWhere([](const Image& i) { return isRed(i.at(300, 300)); });
    const auto [cx0, cy0] = before.centroid(isNotWhite);
    ASSERT_GE(cx0, 0);

    int reports = viewer->reports();
    viewer->drag(2, 300, 300, 340, 275, 4);
    ASSERT_TRUE(viewer->waitFor("|g|=", reports + 1));
    const Image moved = frameOtherThan(before);
    const auto [cx1, cy1] = moved.centroid(isNotWhite);
    EXPECT_NEAR(cx1 - cx0, 40.0, 1.5);
    EXPECT_NEAR(cy1 - cy0, -25.0, 1.5);
    // The centre particle (red, index 0) is picked where it now shows.
    const auto [rx, ry] = moved.centroid(isRed);
    ASSERT_GE(rx, 0);
    ASSERT_TRUE(viewer->keyAt("t", static_cast<int>(rx + 0.5), static_cast<int>(ry + 0.5)));
    EXPECT_NE(viewer->console().find("Cto sel pto=1 V=000 capa=0"), std::string::npos) << viewer->console();
    const Image picked = frameOtherThan(moved);   // switched off: drawn small

    reports = viewer->reports();
    viewer->drag(1, 340, 275, 300, 300, 4, "shift");
    ASSERT_TRUE(viewer->waitFor("|g|=", reports + 1));
    const Image back = frameOtherThan(picked);
    const auto [px, py] = picked.centroid(isNotWhite);
    const auto [cx2, cy2] = back.centroid(isNotWhite);
    EXPECT_NEAR(cx2 - px, -40.0, 1.5);
    EXPECT_NEAR(cy2 - py, 25.0, 1.5);
    quitViewer();
}

TEST_F(PointerTest, WheelZoomsLikeTheScaleKeys) {
    // The same steps with the wheel (buttons 4 up, 5 down) in one viewer and with the
    // keys s and S in another: one report per step, the same pictures.
    std::vector<Image> frames[2];
    for (int byWheel : {1, 0}) {
        startOn("ico13.txt");
        Image previous = viewer->frameWhere([](const Image& i) { return i.count(isNotWhite) > 0; });
        for (int button : {4, 4, 5}) {
            const int reports = viewer->reports();
            if (byWheel == 1) viewer->click(button);
            else ASSERT_TRUE(viewer->key(button == 4 ? "s" : "S"));
            ASSERT_TRUE(viewer->waitFor("|g|=", reports + 1));
            EXPECT_TRUE(noFurtherReport(reports + 1));
            previous = frameOtherThan(previous);
            frames[byWheel].push_back(previous);
        }
        EXPECT_EQ(viewer->console().find("===>>>") != std::string::npos, byWheel == 0);
        quitViewer();
    }
    ASSERT_EQ(frames[1].size(), 3u);
    for (size_t i = 0; i < frames[1].size(); ++i) EXPECT_TRUE(sameFrame(frames[1][i], frames[0][i])) << i;
}

// The box of the drawn pixels.
Box drawnBox(const Image& img) {
    Box box;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (isNotWhite(img.at(x, y))) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}

TEST_F(PointerTest, FitFramesTheWholeClusterInsideTheWindow) {
    const std::string examples = std::string(CLUSTERLAB_HELPER_DIR) + "/cluster_examples";
    ASSERT_EQ(runTool({examples, "fcc", "9000", path("fcc9000.txt")}, {}), 0);
    for (const char* file : {"ico13.txt", "fcc9000.txt"}) {
        SCOPED_TRACE(file);
        if (std::string(file) == "ico13.txt") copyFixture(file);
        viewer = std::make_unique<Viewer>(x, dir);
        std::string why;
        ASSERT_TRUE(viewer->start({"-geometry", "+0+0", "--fit", file}, &why)) << why;
        const Image fitted = viewer->frameWhere([](const Image& i) { return i.count(isNotWhite) > 2000; }, 100);
        const Box b = drawnBox(fitted);
        // Inside the window with a margin, and spanning most of it.
        EXPECT_GE(b.x0, 20);
        EXPECT_GE(b.y0, 20);
        EXPECT_LE(b.x1, 580);
        EXPECT_LE(b.y1, 580);
        EXPECT_GE(std::max(b.width(), b.height()), 380);

        if (std::string(file) == "ico13.txt") {
            // The menu entry on the start-up view gives the same picture.
            quitViewer();
            startOn(file);
            const MenuBox menu = viewer->openMenu(100, 100);
            ASSERT_TRUE(menu.found());
            const int reports = viewer->reports();
            viewer->chooseMenuRow(menu, kFitRow);
            ASSERT_TRUE(viewer->waitFor("|g|=", reports + 1));
            EXPECT_EQ(viewer->console().find("===>>>"), std::string::npos);
            EXPECT_TRUE(sameFrame(frameEqualTo(fitted), fitted));
        }
        quitViewer();
    }
}

// A cluster far from the origin, fitted at start-up: wheel steps in and out zoom about
// the middle of the window, so the picture stays centred there.
TEST_F(PointerTest, WheelAfterAFitZoomsAboutTheMiddle) {
    std::string far;
    copyFixture("ico13.txt");
    for (const Point3& p : particles(path("ico13.txt")))
        far += std::to_string(p.x + 20) + " " + std::to_string(p.y - 15) + " " + std::to_string(p.z + 10) + "\n";
    writeFile(path("far.txt"), far);
    viewer = std::make_unique<Viewer>(x, dir);
    std::string why;
    ASSERT_TRUE(viewer->start({"-geometry", "+0+0", "--fit", "far.txt"}, &why)) << why;
    // Without the reference frame, which sits at the origin far from the cluster.
    const Image withFrame = viewer->frameWhere([](const Image& i) { return i.count(isRed) > 0; });
    ASSERT_TRUE(viewer->key("H"));
    Image previous = frameOtherThan(withFrame);
    // The centre particle (the only red one then) is the middle of the cluster's box.
    const auto [fx, fy] = previous.centroid(isRed);
    EXPECT_NEAR(fx, 300, 2);
    EXPECT_NEAR(fy, 300, 2);
    for (int button : {4, 4, 5, 5, 5}) {
        SCOPED_TRACE(button);
        const int reports = viewer->reports();
        viewer->click(button);
        ASSERT_TRUE(viewer->waitFor("|g|=", reports + 1));
        previous = frameOtherThan(previous);
        const auto [cx, cy] = previous.centroid(isRed);
        EXPECT_NEAR(cx, 300, 2);
        EXPECT_NEAR(cy, 300, 2);
    }
    quitViewer();
}

TEST_F(PointerTest, ShadingChangesThePictureOnlyWhileOn) {
    startSpreadIcosahedron();
    const Image flat = viewer->frameWhere([](const Image& i) { return isRed(i.at(300, 300)); });
    ASSERT_GT(flat.count(isGreen), 300);

    const MenuBox menu = viewer->openMenu(100, 100);
    ASSERT_TRUE(menu.found());
    int reports = viewer->reports();
    viewer->chooseMenuRow(menu, kShadedRow);
    ASSERT_TRUE(viewer->waitFor("|g|=", reports + 1));
    const Image shaded = frameAfterMenu(menu, flat);
    ASSERT_FALSE(sameFrame(shaded, flat));
    // The same spheres in the same places: each drawn pixel stays drawn, the bonds and the
    // frame keep their colour; the spheres get darker towards their rims, their middles
    // keep the base colours.
    EXPECT_EQ(shaded.count(isNotWhite), flat.count(isNotWhite));
    EXPECT_EQ(shaded.count(isBondGrey), flat.count(isBondGrey));
    auto darkGreen = [](Rgb c) { return c.r <= 20 && c.b <= 20 && c.g >= 60 && c.g < 180; };
    EXPECT_EQ(flat.count(darkGreen), 0);
    EXPECT_GT(shaded.count(darkGreen), 50);
    EXPECT_GT(shaded.count(isGreen), 50);
    EXPECT_TRUE(isRed(shaded.at(300, 300)));

    // The entry again: the flat picture, pixel for pixel.
    const MenuBox again = viewer->openMenu(100, 100);
    ASSERT_TRUE(again.found());
    reports = viewer->reports();
    viewer->chooseMenuRow(again, kShadedRow);
    ASSERT_TRUE(viewer->waitFor("|g|=", reports + 1));
    EXPECT_TRUE(sameFrame(frameEqualTo(flat), flat));
    quitViewer();
}

TEST_F(PointerTest, ModifierKeysAloneAreNotCommands) {
    startOn("ico13.txt");
    int reports = viewer->reports();
    // Num Lock twice, so the lock ends as it began.
    for (const char* key : {"Shift_L", "Shift_R", "Control_L", "Alt_L", "Num_Lock", "Num_Lock"})
        runTool({"xdotool", "key", "--window", viewer->window(), key}, {x.envEntry()});
    EXPECT_TRUE(noFurtherReport(reports));
    // A capital letter is typed with Shift: one echo and one report, for the letter.
    ASSERT_TRUE(viewer->key("H"));
    EXPECT_TRUE(noFurtherReport(reports + 1));
    EXPECT_EQ(countOf(viewer->console(), "===>>> key=H <======"), 1);
    quitViewer();
}

}  // namespace
}  // namespace gui
