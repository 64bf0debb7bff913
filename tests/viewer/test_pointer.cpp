// The pointer, the fit, the shading switch and the arrow steps, driven with no window:
// drags turn and move the same view state the keys do, the wheel steps like s and S,
// the fit keeps every particle inside the window, and modifier keys alone do nothing.

#include <algorithm>
#include <cmath>

#include "ViewerFixture.h"
#include "render/Scene.h"
#include "viewer/PointerCommands.h"

using cluster::Cluster;
using viewer::kMenuFitToWindow;
using viewer::kMenuShadedSpheres;
using viewer::onKey;
using viewer::onMenu;
using viewer::onSpecialKey;
using viewer::PointerButton;
using viewer::pointerButton;
using viewer::pointerMotion;
using viewer::windowResized;

using render::fitToWindow;
using render::FlatPoint;
using render::flatProject;

using view::ViewState;

namespace viewertest {

using view::view;

namespace {

using Pointer = ViewerTest;

// Status reports in a piece of console output.
int reportsIn(const std::string& out)
{
    int n = 0;
    for (size_t p = out.find("|g|="); p != std::string::npos; p = out.find("|g|=", p + 1)) ++n;
    return n;
}

// A drag with the left or middle button from (x0, y0) through the given points.
void dragThrough(PointerButton b, bool shift, int x0, int y0, const std::vector<std::pair<int, int>>& path)
{
    pointerButton(view, b, true, shift, x0, y0);
    for (const auto& [x, y] : path) pointerMotion(view, x, y);
    const auto [x1, y1] = path.empty() ? std::pair<int, int>(x0, y0) : path.back();
    pointerButton(view, b, false, shift, x1, y1);
}

TEST_F(Pointer, LeftDragTurnsLikeTheMatchingArrowPresses)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> path;   // from (100, 100)
        int arrow;
        int presses;
        float rotX0, rotY0;                      // the angles before
    };
    const Case cases[] = {
        {"right", {{103, 100}, {117, 101}, {130, 100}}, 102, 15, 0, 0},
        {"down", {{100, 140}}, 103, 20, 0, 0},
        // Decreasing wraps below 0 as the arrows do: 0 - 10 gives 350.
        {"left across 0", {{95, 100}, {80, 100}}, 100, 10, 0, 0},
        {"up from 5", {{100, 96}, {100, 90}}, 101, 5, 5, 0},
        {"right across 360", {{104, 100}, {112, 100}}, 102, 6, 0, 357},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = ViewState();
        view.rotX = c.rotX0;
        view.rotY = c.rotY0;
        for (int i = 0; i < c.presses; ++i) captured([&] { onSpecialKey(c.arrow); });
        const float byKeysX = view.rotX, byKeysY = view.rotY;

        view = ViewState();
        view.rotX = c.rotX0;
        view.rotY = c.rotY0;
        redraws = 0;
        const std::string out = captured([&] { dragThrough(PointerButton::left, false, 100, 100, c.path); });
        EXPECT_EQ(view.rotX, byKeysX);
        EXPECT_EQ(view.rotY, byKeysY);
        EXPECT_EQ(view.rotZ, 0.0f);
        // One report for the whole drag, after it; a redraw for every motion.
        EXPECT_EQ(reportsIn(out), 1);
        EXPECT_EQ(redraws, static_cast<int>(c.path.size()));
        EXPECT_EQ(view.dragMode, 0);
    }
}

TEST_F(Pointer, ClicksAndUnpairedReleasesChangeNothingAndPrintNothing)
{
    const std::string out = captured([] {
        dragThrough(PointerButton::left, false, 50, 60, {});
        pointerButton(view, PointerButton::middle, true, false, 10, 10);
        pointerButton(view, PointerButton::middle, false, false, 10, 10);
        pointerButton(view, PointerButton::left, false, false, 300, 300);   // no press before
        pointerMotion(view, 400, 400);                                      // no button down
        pointerButton(view, PointerButton::right, true, false, 5, 5);
        pointerButton(view, PointerButton::other, true, false, 5, 5);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(redraws, 0);
    const ViewState fresh;
    EXPECT_EQ(view.rotX, fresh.rotX);
    EXPECT_EQ(view.rotY, fresh.rotY);
    EXPECT_EQ(view.transX, fresh.transX);
    EXPECT_EQ(view.transY, fresh.transY);
}

TEST_F(Pointer, ASecondButtonDuringADragIsIgnored)
{
    captured([] {
        pointerButton(view, PointerButton::left, true, false, 100, 100);
        pointerButton(view, PointerButton::middle, true, false, 100, 100);
        pointerMotion(view, 110, 100);
        pointerButton(view, PointerButton::middle, false, false, 110, 100);   // not the drag's button
        pointerMotion(view, 120, 100);
    });
    EXPECT_EQ(view.rotY, 10.0f);   // both motions turned: 20 pixels
    EXPECT_EQ(view.transX, 0.0f);
    EXPECT_EQ(view.dragMode, 1);
    const std::string out = captured([] { pointerButton(view, PointerButton::left, false, false, 120, 100); });
    EXPECT_EQ(reportsIn(out), 1);
    EXPECT_EQ(view.dragMode, 0);
}

// Window pixel of the scene's origin in the current view (transX, transY, transZ).
std::pair<double, double> originPixel(const ViewState& v)
{
    const double f = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
    const double aspect = static_cast<double>(v.windowWidth) / v.windowHeight;
    const double x = (f / aspect * v.transX / -v.transZ + 1.0) * 0.5 * v.windowWidth;
    const double y = (f * v.transY / -v.transZ + 1.0) * 0.5 * v.windowHeight;
    return {x, v.windowHeight - y};
}

TEST_F(Pointer, MiddleOrShiftDragMovesTheOriginWithThePointer)
{
    struct Case {
        PointerButton button;
        bool shift;
        int width, height;
        float transZ;
    };
    const Case cases[] = {
        {PointerButton::middle, false, 600, 600, -300},
        {PointerButton::left, true, 600, 600, -300},
        {PointerButton::middle, false, 800, 400, -150},
    };
    for (const Case& c : cases) {
        view = ViewState();
        view.windowWidth = c.width;
        view.windowHeight = c.height;
        view.transZ = c.transZ;
        const auto [x0, y0] = originPixel(view);
        const std::string out = captured([&] { dragThrough(c.button, c.shift, 10, 10, {{25, 3}, {47, -20}}); });
        const auto [x1, y1] = originPixel(view);
        EXPECT_NEAR(x1 - x0, 37.0, 1e-3) << c.width;
        EXPECT_NEAR(y1 - y0, -30.0, 1e-3) << c.width;
        EXPECT_EQ(view.transZ, c.transZ);
        EXPECT_EQ(view.rotX, 0.0f);
        EXPECT_EQ(view.rotY, 0.0f);
        EXPECT_EQ(reportsIn(out), 1);
    }
}

TEST_F(Pointer, WheelStepsAreTheScaleKeys)
{
    struct Case {
        std::vector<PointerButton> steps;
        const char* keys;
    };
    const Case cases[] = {
        {{PointerButton::wheelUp}, "s"},
        {{PointerButton::wheelUp, PointerButton::wheelUp, PointerButton::wheelUp}, "sss"},
        {{PointerButton::wheelDown, PointerButton::wheelDown}, "SS"},
        {{PointerButton::wheelUp, PointerButton::wheelDown}, "sS"},
    };
    for (const Case& c : cases) {
        view = ViewState();
        for (const char* k = c.keys; *k; ++k) captured([&] { onKey(*k, 0, 0); });
        const float byKeys = view.sceneScale;
        view = ViewState();
        redraws = 0;
        // Each step comes as a press and a release; the release does nothing.
        const std::string out = captured([&] {
            for (PointerButton b : c.steps) {
                pointerButton(view, b, true, false, 0, 0);
                pointerButton(view, b, false, false, 0, 0);
            }
        });
        EXPECT_EQ(view.sceneScale, byKeys) << c.keys;
        EXPECT_EQ(reportsIn(out), static_cast<int>(c.steps.size()));
        EXPECT_EQ(out.find("===>>>"), std::string::npos);
        EXPECT_EQ(redraws, static_cast<int>(c.steps.size()));
    }
}

TEST_F(Pointer, ShiftArrowsTurnFifteenDegreesWithTheArrowRule)
{
    struct Case { int key; float start; float ViewState::*angle; float expected; };
    const Case cases[] = {
        {100, 10.0f, &ViewState::rotY, 355.0f},   // left
        {102, 350.0f, &ViewState::rotY, 5.0f},    // right
        {101, 15.0f, &ViewState::rotX, 0.0f},     // up: 0 stays 0
        {103, 345.0f, &ViewState::rotX, 360.0f},  // down: 360 stays 360
        {103, 0.0f, &ViewState::rotX, 15.0f},
    };
    for (const Case& c : cases) {
        view = ViewState();
        view.*c.angle = c.start;
        redraws = 0;
        const std::string out = captured([&] { onSpecialKey(c.key, true); });
        EXPECT_EQ(view.*c.angle, c.expected) << c.key << " from " << c.start;
        EXPECT_EQ(redraws, 1);
        EXPECT_EQ(reportsIn(out), 1);
    }
}

TEST_F(Pointer, ModifierKeysAloneAreNotCommands)
{
    // Shift, Ctrl, Alt and Super, left and right, and Num Lock, as the toolkit reports them.
    for (int key : {112, 113, 114, 115, 116, 117, 118, 119, 109}) {
        for (bool shift : {false, true}) {
            EXPECT_EQ(captured([&] { onSpecialKey(key, shift); }), "") << key;
        }
    }
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(view.rotX, 0.0f);
    EXPECT_EQ(view.rotY, 0.0f);
    // The key that follows still reports once.
    EXPECT_EQ(reportsIn(captured([] { onSpecialKey(111); })), 1);
}

TEST_F(Pointer, MenuEntriesFitAndShadeThenReport)
{
    loadCurrent("cube.txt", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
    std::string out = captured([] { onMenu(kMenuShadedSpheres); });
    EXPECT_EQ(view.shadedSpheres, 1);
    EXPECT_EQ(reportsIn(out), 1);
    EXPECT_EQ(out.find("===>>>"), std::string::npos);
    captured([] { onMenu(kMenuShadedSpheres); });
    EXPECT_EQ(view.shadedSpheres, 0);

    out = captured([] { onMenu(kMenuFitToWindow); });
    EXPECT_EQ(reportsIn(out), 1);
    EXPECT_GT(view.sceneScale, 50.0f);   // a cube of edge 1 fills 80 % of the height
    EXPECT_EQ(redraws, 3);
    EXPECT_EQ(view.chosenColour, 0);   // neither entry is a colour
}

// ---- fit --------------------------------------------------------------------------------------

Positions icosahedron13()
{
    const double g = (1.0 + std::sqrt(5.0)) / 2.0, k = 1.0 / std::sqrt(1.0 + g * g);
    Positions p = {{0, 0, 0}};
    for (int s1 : {-1, 1})
        for (int s2 : {-1, 1}) {
            p.push_back({0, s1 * k, s2 * g * k});
            p.push_back({s1 * k, s2 * g * k, 0});
            p.push_back({s2 * g * k, 0, s1 * k});
        }
    return p;
}

// The first n sites of a face-centred cubic lattice (unit neighbour distance) by their
// distance from a point off the lattice's symmetry centres, shifted away from the origin.
Positions fccBlob(int n, Point3 shift)
{
    Positions sites;
    const double a = std::sqrt(2.0);
    for (int i = -14; i <= 14; ++i)
        for (int j = -14; j <= 14; ++j)
            for (int l = -14; l <= 14; ++l)
                if ((i + j + l) % 2 == 0) sites.push_back({i * a / 2, j * a / 2, l * a / 2});
    const Point3 c{0.1, 0.2, 0.3};
    std::sort(sites.begin(), sites.end(), [&](const Point3& p, const Point3& q) {
        return squaredDistance(p, c) < squaredDistance(q, c);
    });
    sites.resize(n);
    for (Point3& p : sites) p = {p.x + shift.x, p.y + shift.y, p.z + shift.z};
    return sites;
}

// Normalised device coordinates of every particle as the display pass places it: the
// translation, then glRotatef about x, y and z, then the scaled position; with the
// viewer's perspective. Also the largest |x| or |y| and the depth range.
struct Placed {
    double largest = 0, nearest = 1e300, farthest = 0;
    bool inside = true;
};
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A point turned by a degrees about axis 0 (x), 1 (y) or 2 (z).
Point3 turnedAbout(int axis, double a, Point3 p)
{
    const double cs = std::cos(a * kDeg), sn = std::sin(a * kDeg);
    if (axis == 0) return Point3{p.x, cs * p.y - sn * p.z, sn * p.y + cs * p.z};
    if (axis == 1) return Point3{cs * p.x + sn * p.z, p.y, -sn * p.x + cs * p.z};
    return Point3{cs * p.x - sn * p.y, sn * p.x + cs * p.y, p.z};
}

// Where the display pass puts a cluster point in eye coordinates.
Point3 eyeOf(const Point3& p0, const ViewState& v)
{
    const Point3 s{v.sceneScale * p0.x, v.sceneScale * p0.y, v.sceneScale * p0.z};
    const Point3 q = turnedAbout(0, v.rotX, turnedAbout(1, v.rotY, turnedAbout(2, v.rotZ, s)));
    return {q.x + v.transX, q.y + v.transY, q.z + v.transZ};
}

Placed place(const Positions& points, const ViewState& v, int width, int height)
{
    const double f = 1.0 / std::tan(22.5 * kDeg), aspect = static_cast<double>(width) / height;
    Placed out;
    for (const Point3& p0 : points) {
        const Point3 e = eyeOf(p0, v);
        const double depth = -e.z;
        const double x = f / aspect * e.x / depth, y = f * e.y / depth;
        out.largest = std::max({out.largest, std::fabs(x), std::fabs(y)});
        out.nearest = std::min(out.nearest, depth);
        out.farthest = std::max(out.farthest, depth);
        out.inside = out.inside && std::fabs(x) < 1 && std::fabs(y) < 1 && depth > 1 && depth < 425;
    }
    return out;
}

// Whatever the scene's turn, a left drag carries the point facing the eye the way the
// pointer goes: right is +x on the screen, down is -y (window rows count downward).
TEST_F(Pointer, LeftDragCarriesTheFrontWithThePointerAlsoTippedOver)
{
    struct Case {
        float rotX, rotY;
        int dx, dy;
    };
    const Case cases[] = {
        {0, 0, 20, 0},   {60, 30, 20, 0},  {120, 0, 20, 0}, {180, 0, 20, 0}, {180, 30, -20, 0},
        {250, 200, 20, 0}, {300, 0, -20, 0}, {180, 0, 0, 20}, {120, 30, 0, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotX " << c.rotX << " rotY " << c.rotY << " drag " << c.dx << ","
                                        << c.dy);
        view = ViewState();
        view.rotX = c.rotX;
        view.rotY = c.rotY;
        // The cluster point that the eye sees straight ahead, one unit in front of the origin.
        const Point3 front = turnedAbout(1, -c.rotY, turnedAbout(0, -c.rotX, Point3{0, 0, 1.0 / view.sceneScale}));
        const Point3 before = eyeOf(front, view);
        ASSERT_NEAR(before.x, 0.0, 1e-9);
        ASSERT_NEAR(before.y, 0.0, 1e-9);
        captured([&] { dragThrough(PointerButton::left, false, 300, 300, {{300 + c.dx, 300 + c.dy}}); });
        const Point3 after = eyeOf(front, view);
        const double sideways = c.dx != 0 ? after.x : -after.y, along = c.dx != 0 ? after.y : after.x;
        const double sense = (c.dx != 0 ? c.dx : c.dy) > 0 ? 1.0 : -1.0;
        // Ten degrees move the unit point by sin 10 = 0.17 across the screen; sideways the
        // turn is about the scene's own y axis, which leans by rotX, so the move shrinks by
        // cos rotX and may drift a little along the other screen axis.
        EXPECT_GT(sideways * sense, 0.05) << "moved " << after.x << ", " << after.y;
        EXPECT_LT(std::fabs(along), 0.2 * std::fabs(sideways)) << "moved " << after.x << ", " << after.y;
    }
}

TEST_F(Pointer, FitPutsEveryParticleInsideTheWindow)
{
    struct Case {
        const char* name;
        Positions points;
        int width, height;
        float rotX, rotY, rotZ;
    };
    const Case cases[] = {
        {"icosahedron", icosahedron13(), 600, 600, 0, 0, 0},
        {"icosahedron turned, wide window", icosahedron13(), 900, 300, 30, 200, 10},
        {"9000 fcc sites off the origin", fccBlob(9000, {40, -25, 10}), 600, 600, 0, 0, 0},
        {"9000 fcc sites turned, tall window", fccBlob(9000, {0, 0, 0}), 300, 700, 45, 45, 0},
        {"flat square", {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}, {10, 10, 5}}, 600, 600, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = ViewState();
        loadCurrent("fit.txt", c.points);
        view.rotX = c.rotX;
        view.rotY = c.rotY;
        view.rotZ = c.rotZ;
        ASSERT_TRUE(fitToWindow(view, c.width, c.height));
        const Placed p = place(view.currentCluster->positions, view, c.width, c.height);
        EXPECT_TRUE(p.inside);
        // The widest particle centre reaches close to 80 % of the half window, with room
        // for the particle shapes; the rotation is left as it was.
        EXPECT_LT(p.largest, 0.8);
        EXPECT_GT(p.largest, 0.7);
        EXPECT_GT(p.nearest, 1.0 + 3.6);
        EXPECT_LT(p.farthest, 425.0 - 3.6);
        EXPECT_EQ(view.rotX, c.rotX);
        EXPECT_EQ(view.rotY, c.rotY);
    }
}

// After a fit of a cluster far from the origin the wheel zooms about the middle of the
// window: the cluster's centre stays there and the whole cluster in the window while the
// steps zoom in and out.
TEST_F(Pointer, WheelAfterAFitKeepsTheClusterInTheMiddle)
{
    const Positions points = fccBlob(300, {20, 20, 20});
    loadCurrent("far.txt", points);
    view.rotX = 30;
    view.rotY = 40;
    ASSERT_TRUE(fitToWindow(view, 600, 600));
    Point3 low = points[0], high = points[0];
    for (const Point3& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Point3 middle{0.5 * (low.x + high.x), 0.5 * (low.y + high.y), 0.5 * (low.z + high.z)};
    const float fitted = view.sceneScale;
    // Out, in past the fit and back out: the steps of S and s, one report each.
    const PointerButton steps[] = {PointerButton::wheelDown, PointerButton::wheelUp, PointerButton::wheelUp,
                                   PointerButton::wheelUp, PointerButton::wheelDown, PointerButton::wheelDown};
    for (PointerButton b : steps) {
        const std::string out = captured([&] { pointerButton(view, b, true, false, 0, 0); });
        EXPECT_EQ(reportsIn(out), 1);
        // The middle of the cluster's box stays close to the window's axis.
        const Point3 e = eyeOf(middle, view);
        const double across = std::hypot(e.x, e.y) / -e.z;
        EXPECT_LT(across, 0.05) << "scale " << view.sceneScale;
        if (view.sceneScale <= fitted * 1.001f) {
            EXPECT_TRUE(place(points, view, 600, 600).inside) << "scale " << view.sceneScale;
        }
    }
    EXPECT_NEAR(view.sceneScale, fitted, fitted * 1e-5);
}

// With a cluster far from the origin, fitted to the window, a moving drag carries the
// cluster (not the distant origin) with the pointer, pixel for pixel.
TEST_F(Pointer, MoveDragCarriesAFittedClusterFarFromTheOriginWithThePointer)
{
    const Positions points = fccBlob(300, {20, -20, 25});
    loadCurrent("far.txt", points);
    view.rotX = 30;
    view.rotY = 40;
    ASSERT_TRUE(fitToWindow(view, 600, 600));
    view.windowWidth = view.windowHeight = 600;
    Point3 m{0, 0, 0};
    for (const Point3& p : points) m = {m.x + p.x / points.size(), m.y + p.y / points.size(), m.z + p.z / points.size()};
    auto pixelOf = [&] {
        const Point3 e = eyeOf(m, view);
        const double f = 1.0 / std::tan(22.5 * kDeg);
        return std::pair<double, double>(300.0 * (1.0 + f * e.x / -e.z), 300.0 * (1.0 - f * e.y / -e.z));
    };
    const auto [x0, y0] = pixelOf();
    captured([&] { dragThrough(PointerButton::middle, false, 10, 10, {{25, 3}, {47, -20}}); });
    const auto [x1, y1] = pixelOf();
    EXPECT_NEAR(x1 - x0, 37.0, 0.05);
    EXPECT_NEAR(y1 - y0, -30.0, 0.05);
}

TEST_F(Pointer, FitFramesTheFlatShellMapByItsPlaces)
{
    loadCurrent("fcc.txt", fccBlob(300, {0, 0, 0}));
    Cluster& c = *view.currentCluster;
    c.flatMap = 1;
    Positions onMap;
    for (int i = 0; i < c.particleCount; ++i) {
        const Point3& p = c.positions[i];
        const FlatPoint f = flatProject(static_cast<float>(p.x), static_cast<float>(p.y),
                                        static_cast<float>(p.z), static_cast<float>(c.capa[i]));
        if (std::isfinite(f.u) && std::isfinite(f.v)) onMap.push_back({f.u, f.v, 0.0});
    }
    ASSERT_GT(onMap.size(), 200u);
    ASSERT_TRUE(fitToWindow(view, 600, 600));
    const Placed p = place(onMap, view, 600, 600);
    EXPECT_TRUE(p.inside);
    EXPECT_GT(p.largest, 0.7);
    EXPECT_LT(p.largest, 0.8);
}

TEST_F(Pointer, FitNeedsAClusterWithExtent)
{
    const ViewState fresh;
    EXPECT_FALSE(fitToWindow(view, 600, 600));
    loadCurrent("one.txt", {{3, 4, 5}});
    EXPECT_FALSE(fitToWindow(view, 600, 600));
    EXPECT_EQ(view.sceneScale, fresh.sceneScale);
    EXPECT_EQ(view.transZ, fresh.transZ);
    // Without a current cluster the overlay is fitted.
    view.currentCluster.reset();
    loadOverlay("overlay.txt", icosahedron13());
    EXPECT_TRUE(fitToWindow(view, 600, 600));
    EXPECT_TRUE(place(view.overlayCluster->positions, view, 600, 600).inside);
}

TEST_F(Pointer, StartUpFitWaitsForTheFirstReshapeAndHappensOnce)
{
    loadCurrent("ico.txt", icosahedron13());
    view.fitPending = 1;
    windowResized(view, 640, 0);   // a height of 0 is taken as 1
    EXPECT_EQ(view.windowHeight, 1);
    EXPECT_EQ(view.fitPending, 0);
    const float fitted = view.sceneScale;
    EXPECT_NE(fitted, 5.0f);
    view.sceneScale = 7.0f;
    windowResized(view, 600, 600);
    EXPECT_EQ(view.sceneScale, 7.0f);
    EXPECT_EQ(view.windowWidth, 600);
    EXPECT_EQ(view.windowHeight, 600);
}

}  // namespace
}  // namespace viewertest
