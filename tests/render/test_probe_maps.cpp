// Probe-energy maps without drawing: sample points, shades, ranges and the energy memo.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "analysis/ProbeKernel.h"
#include "analysis/ProbeMapPoints.h"
#include "analysis/Switches.h"
#include "tests/render/RenderTestSupport.h"

using analysis::energyGridPoints;
using analysis::energyShade;
using analysis::probeEnergies;
using analysis::probeEnergy;
using analysis::probeMapCaching;
using analysis::sampleShellEnergyRange;
using analysis::setOn;
using analysis::shellSampleSet;
using analysis::shellSamplesWithEnergies;
using analysis::siteMapPoints;
using analysis::siteShade;

namespace {

// The expected w is the part of the size taken away: a grid sphere's radius is scaled by 1 - w, so
// 0 is full size and 1 vanishes.
struct ShadeCase {
    double E, reference, w;
};

TEST(EnergyShade, TruncatedDistanceFromReference)
{
    // The rows follow w = 1 - exp(-0.75 * k * k) with k = trunc(E - reference). E = -2.3 against
    // -3.4 is 1.1 away, so k = 1. Squaring drops the sign, so an energy 2.5 below the reference
    // shades like one 2 above it.
    const ShadeCase cases[] = {
        {-2.6, -3.4, 0.0},                                  // trunc(0.8) = 0: full size
        {-3.4, -3.4, 0.0},
        {-2.3, -3.4, 1.0 - std::exp(-0.75)},                // k = 1, about 0.528
        {-1.3, -3.4, 1.0 - std::exp(-3.0)},                 // k = 2, about 0.950
        {0.0, -3.0, 1.0 - std::exp(-6.75)},                 // all off against -3
        {-5.5, -3.0, 1.0 - std::exp(-3.0)},                 // below the reference: |trunc(-2.5)|
        {1e300, -3.0, 1.0},                                 // huge: no integer overflow
        {HUGE_VAL, -3.0, 1.0},                              // on a particle
        {NAN, -3.0, 1.0},
        {-1.0, DBL_MAX, 1.0},                               // no range sampled (empty set)
    };
    for (const ShadeCase& c : cases) {
        const double w = energyShade(c.E, c.reference);
        EXPECT_DOUBLE_EQ(w, c.w) << c.E << " vs " << c.reference;
        EXPECT_TRUE(std::isfinite(w));
    }
    EXPECT_NEAR(energyShade(-2.3, -3.4), 0.528, 5e-4);
    EXPECT_NEAR(energyShade(-1.3, -3.4), 0.950, 5e-4);
    // The grid sphere of an all-off cluster against -3: radius (1 - w) * 1.4.
    EXPECT_NEAR((1.0 - energyShade(0.0, -3.0)) * 1.4, 0.0016, 5e-5);
    EXPECT_EQ((1.0 - energyShade(HUGE_VAL, -3.0)) * 1.4, 0.0);
}

// This scale runs opposite to energyShade: w = 1 is full size. The values fit w = 4 * E / best -
// 3, so -3.5 against -4 gives 3.5 - 3 = 0.5, and three quarters of the best gives 0 but still
// counts as drawn.
TEST(SiteShadeRule, BestIsFullSizeThreeQuartersVanishesAboveNotDrawn)
{
    EXPECT_TRUE(siteShade(-4.0, -4.0).drawn);
    EXPECT_DOUBLE_EQ(1.5 * siteShade(-4.0, -4.0).w, 1.5);
    EXPECT_TRUE(siteShade(-3.0, -4.0).drawn);
    EXPECT_DOUBLE_EQ(siteShade(-3.0, -4.0).w, 0.0);
    EXPECT_DOUBLE_EQ(siteShade(-3.5, -4.0).w, 0.5);
    EXPECT_FALSE(siteShade(-2.9, -4.0).drawn);
    EXPECT_FALSE(siteShade(HUGE_VAL, -4.0).drawn);
    // No binding site: a best energy of 0 (all off) or the unsearched 99999.99.
    EXPECT_FALSE(siteShade(0.0, 0.0).drawn);
    EXPECT_FALSE(siteShade(-5.0, 99999.99).drawn);
}

// ---- shell sample set -------------------------------------------------------------------

TEST(ShellSampleSet, HandCheckedSmallSet)
{
    auto c = makeCluster({{0, 0, 0}});
    // One radius 1, two layer steps (z = 1, 0, -1), four ring angles.
    const auto s = shellSampleSet(*c, 1.0f, 2.0f, 1, 2, 4);
    ASSERT_EQ(s.size(), 3u + 12u + 3u);
    // Each direction (x, y, z) yields three consecutive points: itself, (z, x, y) and (y, z, x).
    // At a pole all ring angles coincide, so one is used, which gives 3 + 4 * 3 + 3 = 18 points.
    const Point3 expected[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0},        // upper pole: one angle
                               {1, 0, 0}, {0, 1, 0}, {0, 0, 1},        // z = 0, phi = 0
                               {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};       // z = 0, phi = pi/2
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(s[k].p.x, expected[k].x, 1e-12) << k;
        EXPECT_NEAR(s[k].p.y, expected[k].y, 1e-12) << k;
        EXPECT_NEAR(s[k].p.z, expected[k].z, 1e-12) << k;
        EXPECT_DOUBLE_EQ(s[k].sphereRadius, 1.0);
    }
    EXPECT_NEAR(s[15].p.z, -1.0, 1e-12);   // lower pole
}

TEST(ShellSampleSet, DefaultCountsRadiiAndEmptyCases)
{
    auto c = makeCluster({{0, 0, 0}});
    const auto s = shellSampleSet(*c, 2.0f, 4.5f, 5, 10, 20);
    // Per radius, 9 inner layers of 20 angles plus 2 poles make 182 directions, or 546 points;
    // five radii give 2730. The radii step by (4.5 - 2.0) / 5 = 0.5, so the last is 4.0.
    EXPECT_EQ(s.size(), 2730u);
    EXPECT_DOUBLE_EQ(s.front().sphereRadius, 2.0);
    EXPECT_NEAR(s.back().sphereRadius, 4.0, 1e-12);   // rHigh itself is not included
    EXPECT_TRUE(shellSampleSet(*c, 1.0f, 2.0f, 0, 10, 20).empty());
    EXPECT_TRUE(shellSampleSet(*c, 1.0f, 2.0f, 5, -1, 20).empty());
    EXPECT_TRUE(shellSampleSet(*c, 1.0f, 2.0f, 5, 10, 0).empty());
    EXPECT_EQ(shellSampleSet(*c, 1.0f, 2.0f, 2, 0, 20).size(), 6u);   // one pole layer each
}

TEST(ShellSampleSet, HalfSpaceFilterDropsPoints)
{
    auto c = makeCluster({{0, 0, 0}});
    c->clipX = 1;
    const auto s = shellSampleSet(*c, 2.0f, 4.5f, 5, 10, 20);
    // The bounds are loose because rounding can push points meant to lie on x = 0 slightly
    // negative, and those are dropped.
    EXPECT_LT(s.size(), 2730u);
    EXPECT_GT(s.size(), 1000u);
    for (const auto& p : s) EXPECT_GE(p.p.x, 0.0);
}

// ---- energy grid -----------------------------------------------------------------------------

TEST(EnergyGrid, SweepOrderStepsAndFilter)
{
    auto c = makeCluster({{0, 0, 0}});
    // Two steps per axis mean three points, -1, 0 and 1, so a point's index is ix + 3 * iy + 9 *
    // iz. Zero steps still leave one point, a negative count none.
    const auto g = energyGridPoints(*c, 1.0f, 2, 2, 2);
    ASSERT_EQ(g.size(), 27u);
    EXPECT_DOUBLE_EQ(g[0].x, -1.0);
    EXPECT_DOUBLE_EQ(g[1].x, 0.0);       // x runs innermost
    EXPECT_DOUBLE_EQ(g[3].y, 0.0);
    EXPECT_DOUBLE_EQ(g[9].z, 0.0);       // z outermost
    EXPECT_DOUBLE_EQ(g[26].x, 1.0);
    EXPECT_EQ(energyGridPoints(*c, 8.1f, 32, 32, 32).size(), 35937u);
    EXPECT_EQ(energyGridPoints(*c, 1.0f, 0, 0, 0).size(), 1u);
    EXPECT_TRUE(energyGridPoints(*c, 1.0f, 2, -1, 2).empty());
    c->clipX = 1;
    const auto half = energyGridPoints(*c, 1.0f, 2, 2, 2);
    // The planes x = 0 and x = 1 remain, 9 points each.
    EXPECT_EQ(half.size(), 18u);
    for (const Point3& p : half) EXPECT_GE(p.x, 0.0);
}

TEST(EnergyGrid, AllOffGivesZeroEnergyEverywhere)
{
    auto c = makeCluster({{0, 0, 0}, {1, 0, 0}});
    setOn(*c, 0, 0);
    setOn(*c, 1, 0);
    // The grid has unit spacing, so it hits both particles exactly. Zero there too means a
    // switched-off particle must be skipped: an infinite term multiplied by zero would give NaN.
    const auto g = energyGridPoints(*c, 2.0f, 4, 4, 4);
    for (double e : probeEnergies(*c, g)) EXPECT_EQ(e, 0.0);
}

// ---- site map points ---------------------------------------------------------------------------

TEST(SiteMap, ThreePatternsInOrder)
{
    const auto pts = siteMapPoints(2.0);
    // The blocks hold 5706, 22986 and 92106 points one after another, so per6 and per6 + per8
    // index the first points of the second and third patterns.
    const size_t per6 = 6 + 60 * 63 + 30 * 64, per8 = 6 + 60 * 255 + 30 * 256,
                 per10 = 6 + 60 * 1023 + 30 * 1024;
    ASSERT_EQ(pts.size(), per6 + per8 + per10);
    EXPECT_DOUBLE_EQ(pts[0].z, 2.0);
    EXPECT_NEAR(pts[per6].z, 2.3, 1e-12);
    EXPECT_NEAR(pts[per6 + per8].z, 2.6, 1e-12);
}

// ---- range sampling and the memo ------------------------------------------------------------

TEST(ShellRange, SingleParticleAtCentreGivesMinusOneOnUnitSphere)
{
    auto c = makeCluster({{0, 0, 0}});
    // Every sample is at distance 1 from the only particle, so all energies agree and both ends of
    // the range coincide.
    sampleShellEnergyRange(*c, 1.0f, 2.0f, 1, 4, 6);
    EXPECT_NEAR(c->pot_MIN_energy, -1.0, 1e-12);
    EXPECT_NEAR(c->potMaxEnergy, -1.0, 1e-12);
    sampleShellEnergyRange(*c, 1.0f, 2.0f, 0, 4, 6);
    // With no samples the range stays inverted, and energyShade answers 1 against a reference of
    // DBL_MAX.
    EXPECT_EQ(c->pot_MIN_energy, DBL_MAX);
    EXPECT_EQ(c->potMaxEnergy, -DBL_MAX);
}

TEST(ShellRange, PointOnParticleIsLeftOutOfTheRange)
{
    // The upper pole of the unit sphere lies on particle 1.
    auto c = makeCluster({{0, 0, 0}, {0, 0, 1}});
    sampleShellEnergyRange(*c, 1.0f, 2.0f, 1, 2, 4);
    EXPECT_TRUE(std::isfinite(c->pot_MIN_energy));
    EXPECT_TRUE(std::isfinite(c->potMaxEnergy));
    const auto& memo = shellSamplesWithEnergies(*c, 1.0f, 2.0f, 1, 2, 4);
    // Sample 0 is (0, 0, 1), exactly on particle 1. Its energy stays in the list, so energies
    // still match their points by index, and energyShade reduces its size to nothing.
    EXPECT_FALSE(std::isfinite(memo.energies[0]));
    EXPECT_EQ(energyShade(memo.energies[0], c->pot_MIN_energy), 1.0);
}

TEST(ProbeMemo, RecomputesWhenClusterOrSettingsChangeAndMatchesDirect)
{
    auto c = makeCluster({{0, 0, 0}, {1.1, 0, 0}, {0, 1.1, 0.2}});
    // Gives freshly computed energies to compare with. The switch is global and must go back to
    // true, or later cached calls would no longer exercise the memo. The energies are copied so
    // that they do not depend on what a later call does.
    auto direct = [&](float rLow, float rHigh) {
        probeMapCaching() = false;
        const auto& m = shellSamplesWithEnergies(*c, rLow, rHigh, 3, 6, 8);
        std::vector<double> e = m.energies;
        probeMapCaching() = true;
        return e;
    };
    auto cached = [&](float rLow, float rHigh) {
        return shellSamplesWithEnergies(*c, rLow, rHigh, 3, 6, 8).energies;
    };
    const auto first = cached(1.5f, 3.0f);
    EXPECT_EQ(first, direct(1.5f, 3.0f));
    EXPECT_EQ(cached(1.5f, 3.0f), first);

    // The coordinate is written straight into the cluster, with no call that could announce it, so
    // the memo has to notice the change from the data itself.
    c->positions[1].x = 1.2;                              // a moved particle
    const auto moved = cached(1.5f, 3.0f);
    EXPECT_NE(moved, first);
    EXPECT_EQ(moved, direct(1.5f, 3.0f));

    setOn(*c, 2, 0);                                       // a switched-off particle
    const auto switched = cached(1.5f, 3.0f);
    EXPECT_NE(switched, moved);
    EXPECT_EQ(switched, direct(1.5f, 3.0f));

    const auto wider = cached(1.5f, 3.5f);                // other map settings
    EXPECT_EQ(wider, direct(1.5f, 3.5f));
    // A new filter changes which points exist, so the samples must be rebuilt along with their
    // energies.
    c->clipY = 2;
    EXPECT_EQ(cached(1.5f, 3.5f), direct(1.5f, 3.5f));
}

TEST(ProbeMemo, GridEnergiesOfBatchFormEqualDirectForm)
{
    auto c = makeCluster({{0, 0, 0}, {1.05, 0, 0}, {0.5, 0.9, 0}, {0.5, 0.3, 0.8}});
    // The odd step counts give 10 * 8 * 6 = 480 points with no coordinate at 0 in any axis, and
    // none falls on a particle.
    const auto g = energyGridPoints(*c, 2.5f, 9, 7, 5);
    const auto batch = probeEnergies(*c, g);
    ASSERT_EQ(batch.size(), g.size());
    // Floating-point sums depend on the order of their terms, so reordering the work in just one
    // of the two forms can break this exact comparison.
    for (size_t k = 0; k < g.size(); ++k)
        EXPECT_EQ(batch[k], probeEnergy(*c, g[k].x, g[k].y, g[k].z)) << k;
}

}  // namespace
