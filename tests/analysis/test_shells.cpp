// Shell numbers from every builder, the growing-sphere stops and the layering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.h"
#include "analysis/Geometry.h"
#include "analysis/Shells.h"
#include "analysis/Switches.h"

using analysis::position;
using analysis::radialShells;
using analysis::setAllOn;
using analysis::setOn;
using analysis::shellsBySphere;
using analysis::shellsBySphereQuiet;
using analysis::shellsFromLatticeCore;
using analysis::shellsFromOnCentroid;
using analysis::shellsFromStructuralCentre;
using analysis::translate;
using cluster::Cluster;

namespace {

struct BuilderCase {
    const char* name;
    void (*build)(Cluster&);
    bool storesFinalShell;
    const char* console;
};

void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }

class IcosahedronShells : public testing::TestWithParam<BuilderCase> {};

void expectIcosahedronShells(const Cluster& c)
{
    EXPECT_EQ(c.capa[0], 0);
    for (int i = 1; i < 13; ++i) EXPECT_EQ(c.capa[i], 1) << i;
}

// A triangle of three particles with side 1 and a line of 17 more running on from
// its second corner along x: (2,0,0), (3,0,0), ... (18,0,0).
Positions triangleWithTail()
{
    Positions p{{0, 0, 0}, {1, 0, 0}, {0.5, 0.8660254037844386, 0}};
    for (int i = 2; i <= 18; ++i) p.push_back({double(i), 0, 0});
    return p;
}

// The 515 sites of the simple cubic lattice with i^2 + j^2 + k^2 <= 25 (complete
// shells, centroid at the origin), plus far particles in pairs (and a triangle for an
// even count) that keep the centroid there.
Positions cubicBallOfSize(int n)
{
    Positions p = fixtures::cubicBall(515);
    if ((n - 515) % 2 == 1) {
        p.push_back({0, 200, 0});
        p.push_back({0, -100, 100});
        p.push_back({0, -100, -100});
    }
    for (int i = 0; static_cast<int>(p.size()) < n; ++i) {
        p.push_back({100.0 + 5 * i, 0, 0});
        p.push_back({-100.0 - 5 * i, 0, 0});
    }
    return p;
}

}  // namespace

TEST(Shells, IcosahedronLoadsWithTheCentreAsCore)
{
    auto c = fixtures::load(fixtures::icosahedron13());
    expectIcosahedronShells(*c);
    EXPECT_EQ(c->shellMax, 1);
}

TEST_P(IcosahedronShells, EveryBuilderFindsTheCentre)
{
    const BuilderCase& t = GetParam();
    auto c = fixtures::load(fixtures::icosahedron13());
    for (int i = 0; i < 13; ++i) c->capa[i] = 5;
    c->shellMax = 7;
    testing::internal::CaptureStdout();
    t.build(*c);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), t.console);
    expectIcosahedronShells(*c);
    EXPECT_EQ(c->shellMax, t.storesFinalShell ? 1 : 7);
}

INSTANTIATE_TEST_SUITE_P(
    Builders, IcosahedronShells,
    testing::Values(BuilderCase{"bySphere", &shellsBySphere, true, "Capa final=1"},
                    BuilderCase{"bySphereQuiet", &shellsBySphereQuiet, true, ""},
                    BuilderCase{"fromStructuralCentre", &shellsFromStructuralCentre, true, ""},
                    BuilderCase{"fromLatticeCore", &shellsFromLatticeCore, false, ""},
                    BuilderCase{"fromOnCentroid", &shellsFromOnCentroid, false, ""},
                    BuilderCase{"radial", &radialShells, true, ""}),
    [](const testing::TestParamInfo<BuilderCase>& info) { return std::string(info.param.name); });

TEST(Shells, CentreBuildersStoreTheirPivot)
{
    auto c = fixtures::load(fixtures::icosahedron13());
    translate(*c, 0.5, 0, 0);
    shellsFromLatticeCore(*c);
    EXPECT_EQ(c->hasCentre, 1);
    EXPECT_NEAR(c->centrePoint.x, 0.5, 1e-12);

    auto d = fixtures::load(fixtures::icosahedron13());
    for (int i = 0; i < 13; ++i) setOn(*d, i, 0);
    d->onCount = 99;
    shellsFromOnCentroid(*d);   // nothing on: particle 0 is the centre
    EXPECT_EQ(d->onCount, 0);
    EXPECT_EQ(d->hasCentre, 1);
    EXPECT_EQ(d->centrePoint.x, position(*d, 0).x);
    expectIcosahedronShells(*d);
}

TEST(Shells, GrowingSphereStopsWhenItHoldsEverySwitchedOnParticle)
{
    // Three particles on out of 20: the sphere holds all three, a count that ends no
    // pass; the three become the core.
    for (bool quiet : {false, true}) {
        auto c = fixtures::load(triangleWithTail());
        for (int i = 3; i < 20; ++i) setOn(*c, i, 0);
        testing::internal::CaptureStdout();
        if (quiet)
            shellsBySphereQuiet(*c);
        else
            shellsBySphere(*c);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), quiet ? "" : "Capa final=17");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c->capa[i], 0);
        for (int i = 3; i < 20; ++i) EXPECT_EQ(c->capa[i], i - 2) << i;
        EXPECT_EQ(c->shellMax, 17);
    }
}

TEST(Shells, GrowingSphereWithNothingSwitchedOnHasNoCore)
{
    auto c = fixtures::load(fixtures::icosahedron13());
    for (int i = 0; i < 13; ++i) setOn(*c, i, 0);
    testing::internal::CaptureStdout();
    shellsBySphere(*c);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Capa final=0");
    for (int i = 0; i < 13; ++i) EXPECT_EQ(c->capa[i], 99);
    EXPECT_EQ(c->shellMax, 0);
    shellsBySphereQuiet(*c);
    EXPECT_EQ(c->capa[0], 99);
}

TEST(Shells, OneParticleEndsThePassesOnlyBelow542)
{
    // The origin alone is in the first sphere. Below 542 particles it is the core; at
    // 542 the sphere grows on until it holds the origin and its six neighbours.
    auto small = fixtures::load(cubicBallOfSize(541));
    testing::internal::CaptureStdout();
    shellsBySphere(*small);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(small->capa[0], 0);
    EXPECT_EQ(small->capa[1], 1);

    auto large = fixtures::load(cubicBallOfSize(542));
    testing::internal::CaptureStdout();
    shellsBySphere(*large);
    testing::internal::GetCapturedStdout();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(large->capa[i], 0) << i;
    EXPECT_EQ(large->capa[7], 1);   // (-1, -1, 0), next to two core particles
}

TEST(Shells, StructuralCentreTakesTwelveCloseParticlesWithoutACentre)
{
    Positions p = fixtures::icosahedron13();
    p.erase(p.begin());
    auto c = fixtures::load(p);
    shellsFromStructuralCentre(*c);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(c->capa[i], 0);
    EXPECT_EQ(c->shellMax, 0);
}

TEST(Shells, UnreachedParticlesKeep99AndTheLoaderFallsBackToRadialShells)
{
    Positions p = fixtures::icosahedron13();
    p.push_back({10, 0, 0});
    p.push_back({11, 0, 0});
    auto c = fixtures::load(p);
    EXPECT_EQ(c->initialWireMode, 1);
    EXPECT_EQ(c->capa[13], 10);   // radial shells after the fallback
    setAllOn(*c);
    for (int i = 13; i < 15; ++i) setOn(*c, i, 0);
    shellsFromOnCentroid(*c);
    expectIcosahedronShells(*c);
    EXPECT_EQ(c->capa[13], 99);
    EXPECT_EQ(c->capa[14], 99);
}

TEST(Shells, LayeringPastShell99KeepsUnreachedParticlesOut)
{
    // A chain of 120 particles grown from its first one, and a far pair nobody reaches.
    Positions p;
    for (int i = 0; i < 120; ++i) p.push_back({double(i), 0, 0});
    p.push_back({0, 50, 0});
    p.push_back({0, 51, 0});
    auto c = fixtures::load(p);
    for (int i = 1; i < 122; ++i) setOn(*c, i, 0);
    shellsFromOnCentroid(*c);
    for (int i = 0; i < 120; ++i) ASSERT_EQ(c->capa[i], i);
    EXPECT_EQ(c->capa[120], 99);
    EXPECT_EQ(c->capa[121], 99);
}

TEST(Shells, RadialShellsRoundTheDistanceFromTheOrigin)
{
    auto c = fixtures::load({{2.49, 0, 0}, {0, 2.5, 0}, {0, 0, 0}, {0, 0, 0.5}});
    radialShells(*c);
    EXPECT_EQ(c->capa[0], 2);
    EXPECT_EQ(c->capa[1], 3);
    EXPECT_EQ(c->capa[2], 0);
    EXPECT_EQ(c->capa[3], 1);   // distance 0.5 goes up
    EXPECT_EQ(c->shellMax, 3);
}
