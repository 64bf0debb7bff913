// Flat-map projection, the colour table and the visibility tests.

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/Visibility.h"
#include "render/BondWindow.h"
#include "render/FlatMapRadius.h"
#include "render/Scene.h"
#include "tests/render/RenderTestSupport.h"

using render::bondInWindow;
using render::flatMapRadius;
using render::FlatPoint;
using render::flatProject;
using render::shellColour;

using analysis::inShellRange;
using analysis::passesClip;

namespace {

// The expected places fix the conventions: the upper pole (y = R) is the origin with poleFlag 0,
// while points around the lower pole collapse to one spot, (2.25, -3.15), with poleFlag 1.
TEST(FlatProject, PolesAndSmallRadius)
{
    const FlatPoint upper = flatProject(0.0f, 3.0f, 0.0f, 3.0f);
    EXPECT_EQ(upper.u, 0.0f);
    EXPECT_EQ(upper.v, 0.0f);
    EXPECT_EQ(upper.poleFlag, 0);
    const FlatPoint lower = flatProject(0.05f, -3.1f, -0.02f, 3.0f);
    EXPECT_FLOAT_EQ(lower.u, 2.25f);
    EXPECT_FLOAT_EQ(lower.v, -3.15f);
    EXPECT_EQ(lower.poleFlag, 1);
    // |x + z| < 0.1 is the pole test, not the distance from the axis.
    const FlatPoint offAxis = flatProject(1.0f, -3.0f, -1.0f, 3.0f);
    // The point lies about 1.41 from the axis, but x + z = 0, so below the equator it still counts
    // as the lower pole.
    EXPECT_EQ(offAxis.poleFlag, 1);
    const FlatPoint tiny = flatProject(1.0f, 2.0f, 3.0f, 0.05f);
    EXPECT_EQ(tiny.u, 0.0f);
    EXPECT_EQ(tiny.v, 0.0f);
}

TEST(FlatProject, DistanceAndDirection)
{
    const float R = 4.0f;
    const FlatPoint p = flatProject(3.0f, 0.0f, 4.0f, R);
    // With y = 0 the depth R - y is 4, so reach is about 3.0. Direction comes from x and z alone:
    // (3, 4) / 5 gives 0.6 for u and 0.8 for v.
    const double reach = 7.8 * std::pow(4.0 / 18.5, 0.625);
    EXPECT_NEAR(p.u, reach * 0.6, 1e-5);
    EXPECT_NEAR(p.v, reach * 0.8, 1e-5);
    EXPECT_EQ(p.poleFlag, 0);
}

TEST(FlatProject, UndefinedCasesGetFinitePlaces)
{
    // Above the shell's top (R - y < 0): on the upper pole.
    const FlatPoint above = flatProject(1.0f, 5.0f, 0.5f, 3.0f);
    EXPECT_EQ(above.u, 0.0f);
    EXPECT_EQ(above.v, 0.0f);
    // On the axis away from the poles: the upper half goes to the origin, the lower half
    // to the lower-pole spot.
    const FlatPoint axisUp = flatProject(0.0f, 1.0f, 0.0f, 3.0f);
    EXPECT_EQ(axisUp.u, 0.0f);
    EXPECT_EQ(axisUp.v, 0.0f);
    const FlatPoint axisDown = flatProject(0.0f, -1.0f, 0.0f, 3.0f);
    EXPECT_FLOAT_EQ(axisDown.u, 2.25f);
    EXPECT_EQ(axisDown.poleFlag, 1);
    // 1e-30f squared underflows to zero in float, so a length computed in float would be 0 and
    // dividing by it would give no finite direction.
    const FlatPoint nearAxis = flatProject(1e-30f, 0.0f, 0.0f, 3.0f);
    EXPECT_TRUE(std::isfinite(nearAxis.u) && std::isfinite(nearAxis.v));
    const FlatPoint bad = flatProject(NAN, 0.0f, 1.0f, 3.0f);
    EXPECT_TRUE(std::isfinite(bad.u) && std::isfinite(bad.v));
}

TEST(FlatMapRadius, TableAndClamping)
{
    EXPECT_EQ(flatMapRadius(0), 0.0f);
    EXPECT_EQ(flatMapRadius(7), 7.0f);
    EXPECT_EQ(flatMapRadius(11), 11.0f);
    EXPECT_EQ(flatMapRadius(12), 11.0f);
    EXPECT_EQ(flatMapRadius(99), 11.0f);
    EXPECT_EQ(flatMapRadius(-3), 0.0f);
}

TEST(ColourTable, RowsRepeatWithPeriodTenAndOthersAreGrey)
{
    const float* r0 = shellColour(0);
    EXPECT_EQ(r0[0], 1.0f);
    EXPECT_EQ(r0[1], 0.0f);
    EXPECT_EQ(shellColour(4)[1], 0.63f);
    EXPECT_EQ(shellColour(13)[2], 0.91f);
    // Rows 0 to 3 stand outside the cycle of ten. For k = 23 the index is 4 + 19 % 10 = 13, and k
    // = 24 is back at row 4.
    for (int k = 14; k <= 30; ++k) {
        const float* a = shellColour(k);
        const float* b = shellColour(4 + (k - 4) % 10);
        EXPECT_EQ(a[0], b[0]) << k;
        EXPECT_EQ(a[1], b[1]) << k;
        EXPECT_EQ(a[2], b[2]) << k;
    }
    // This compares pointers, so both numbers must lead to the same row in memory, not merely to
    // equal colours.
    EXPECT_EQ(shellColour(30), shellColour(10));
    for (int k : {31, 99, -1}) {
        EXPECT_EQ(shellColour(k)[0], 0.5f);
        EXPECT_EQ(shellColour(k)[1], 0.5f);
        EXPECT_EQ(shellColour(k)[2], 0.5f);
    }
}

TEST(Visibility, ShellRangeAndNoShell)
{
    auto c = makeCluster({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    c->shellMin = 1;
    c->shellMax = 2;
    // Shell 99 stays visible although it exceeds shellMax = 2, while shell 3 is hidden: 99 stands
    // for no shell and is exempt from the range.
    const int shells[] = {0, 1, 3, 99};
    const int visible[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        c->capa[i] = shells[i];
        EXPECT_EQ(inShellRange(*c, i), visible[i]) << i;
    }
}

TEST(Visibility, HalfSpaceFilters)
{
    auto c = makeCluster({{0, 0, 0}});
    struct Case {
        int cx, cy, cz;
        Point3 p;
        int passes;
    };
    // Clip 0 leaves an axis unfiltered, 1 keeps coordinates >= 0 and 2 keeps those below 0, so the
    // plane itself belongs to side 1. All three axes must pass: with clips 0, 1, 2 the point (9,
    // 1, 0) fails on z alone.
    const Case cases[] = {
        {0, 0, 0, {-1, -1, -1}, 1}, {1, 0, 0, {0, 5, 5}, 1},   {1, 0, 0, {-0.1, 5, 5}, 0},
        {2, 0, 0, {0, 5, 5}, 0},    {2, 0, 0, {-0.1, 5, 5}, 1}, {0, 1, 2, {9, 1, -1}, 1},
        {0, 1, 2, {9, 1, 0}, 0},    {0, 2, 0, {9, 1, 0}, 0},   {1, 1, 1, {0, 0, 0}, 1},
    };
    for (const Case& k : cases) {
        c->clipX = k.cx;
        c->clipY = k.cy;
        c->clipZ = k.cz;
        EXPECT_EQ(passesClip(*c, k.p), k.passes) << k.cx << k.cy << k.cz;
    }
}

// Bond lengths measured between the model positions, as drawBonds measures them: the
// bounds are strict, also for neighbours exactly on a bound of the 0.9..1.1 window.
TEST(Visibility, BondWindowIsStrict)
{
    struct Case {
        Point3 a, b;
        float dMin, dMax;
        bool inside;
    };
    // 0.9f is about 0.89999998 and 1.1f about 1.10000002, so compared as doubles both 0.9 and 1.1
    // would fall inside that window. The false rows need a comparison at float precision, where
    // the distance equals the bound and the strict test rejects it.
    const Case cases[] = {
        {{0, 0, 0}, {1.0, 0, 0}, 0.9f, 1.1f, true},
        {{0, 0, 0}, {0.9, 0, 0}, 0.9f, 1.1f, false},
        {{0, 0, 0}, {1.1, 0, 0}, 0.9f, 1.1f, false},
        {{0.5, 0, 0}, {0.5, 0, 1.1}, 0.9f, 1.1f, false},
        {{0, 0, 0}, {0.91, 0, 0}, 0.9f, 1.1f, true},
        {{0, 0, 0}, {0.9, 0, 0}, 0.8f, 1.2f, true},
        {{0, 0, 0}, {0.8, 0, 0}, 0.8f, 1.2f, false},
        {{0, 0, 0}, {0, 1.2, 0}, 0.8f, 1.2f, false},
    };
    for (const Case& k : cases) {
        const double d = std::sqrt(squaredDistance(k.a, k.b));
        EXPECT_EQ(bondInWindow(d, k.dMin, k.dMax), k.inside) << d << " in " << k.dMin << ".." << k.dMax;
    }
}

}  // namespace
