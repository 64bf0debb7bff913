// Probe energy, the site sample pattern and the growth-site search.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/GrowthSites.h"
#include "analysis/ProbeKernel.h"
#include "analysis/SitePattern.h"
#include "analysis/Switches.h"
#include "tests/matching/ClusterFixtures.h"

using analysis::forEachSiteMapPoint;
using analysis::forEachSitePoint;
using analysis::probeEnergy;
using analysis::recordSite;
using analysis::searchGrowthSites;
using analysis::setOn;
namespace growth = analysis::growth;
namespace probe = analysis::probe;

using fixtures::icosahedron13;
using fixtures::makeCluster;

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Positions patternPoints(double r, int m, int q)
{
    Positions out;
    forEachSitePoint(r, m, q, [&](const Point3& p) { out.push_back(p); });
    return out;
}

class ProbeEnergyTest : public ::testing::Test {};
class GrowthSitesTest : public ::testing::Test {};

}  // namespace

// ---- probe energy ------------------------------------------------------------------------

TEST_F(ProbeEnergyTest, KnownAnswersOverSwitchedOnParticlesOnly)
{
    auto c = makeCluster("pair.txt", {{0, 0, 0}, {3, 0, 0}});
    // At distance 1 from the first and 2 from the second: -1 + (2^-12 - 2 * 2^-6).
    const double second = std::pow(2.0, -12) - 2.0 * std::pow(2.0, -6);
    EXPECT_DOUBLE_EQ(probeEnergy(*c, 1, 0, 0), -1.0 + second);
    setOn(*c, 1, 0);
    EXPECT_DOUBLE_EQ(probeEnergy(*c, 1, 0, 0), -1.0);
    setOn(*c, 0, 0);
    EXPECT_EQ(probeEnergy(*c, 1, 0, 0), 0.0);   // nothing on: no energy
}

TEST_F(ProbeEnergyTest, PointOnAParticleIsInfinitelyHighNeverUndefined)
{
    auto c = makeCluster("pair.txt", {{0, 0, 0}, {1, 0, 0}});
    const double e = probeEnergy(*c, 0, 0, 0);
    EXPECT_FALSE(std::isnan(e));
    EXPECT_EQ(e, HUGE_VAL);
    // Distances so small that the pair term overflows are just as high.
    EXPECT_EQ(probeEnergy(*c, 1e-160, 0, 0), HUGE_VAL);
    const probe::OnParticles on = probe::gatherSwitchedOn(*c);
    EXPECT_EQ(probe::energyAt(on, 0, 0, 0), HUGE_VAL);

    // The growth-site record never takes such a point.
    c->bestSiteEnergy = 99999.99;
    recordSite(*c, 0, 0, 0);
    EXPECT_EQ(c->bestSiteEnergy, 99999.99);
    recordSite(*c, 0, 1, 0);
    EXPECT_LT(c->bestSiteEnergy, 0.0);
}

// The gathered batch form adds the same terms in the same order as the direct form.
TEST_F(ProbeEnergyTest, BatchFormEqualsDirectFormBitForBit)
{
    auto c = makeCluster("ico.txt", fixtures::perturbed(icosahedron13({0.3, -0.2, 0.1}), 0.05));
    setOn(*c, 4, 0);
    setOn(*c, 9, 0);
    const probe::OnParticles on = probe::gatherSwitchedOn(*c);
    ASSERT_EQ(on.count(), 11);
    Positions pts = patternPoints(1.8, 3, 28);
    pts.push_back(c->positions[0]);   // an infinite one among them
    for (std::size_t i = 0; i < pts.size(); i += probe::kBlock) {
        const int n = static_cast<int>(std::min<std::size_t>(probe::kBlock, pts.size() - i));
        double px[probe::kBlock], py[probe::kBlock], pz[probe::kBlock], e[probe::kBlock];
        for (int j = 0; j < n; ++j) {
            px[j] = pts[i + j].x;
            py[j] = pts[i + j].y;
            pz[j] = pts[i + j].z;
        }
        probe::energiesOf(on, px, py, pz, n, e);
        for (int j = 0; j < n; ++j) {
            const double direct = probeEnergy(*c, px[j], py[j], pz[j]);
            EXPECT_TRUE(sameBits(e[j], direct)) << "point " << i + j;
            EXPECT_TRUE(sameBits(probe::energyAt(on, px[j], py[j], pz[j]), direct));
        }
    }
}

// ---- site sample pattern ----------------------------------------------------------------

TEST(SitePattern, PointCountForEveryRingNumber)
{
    const int cases[][2] = {{0, 28}, {1, 10}, {6, 28}, {8, 36}, {10, 44}};
    for (const auto& c : cases) {
        const int m = c[0];
        const std::size_t expected = 6 + 60 * ((1u << m) - 1) + 30 * (1u << m);
        const Positions pts = patternPoints(2.0, m, c[1]);
        EXPECT_EQ(pts.size(), expected) << "m=" << m;
        for (const Point3& p : pts)
            ASSERT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 2.0, 1e-12) << "m=" << m;
    }
    // The three passes of the search: about 120 000 points.
    std::size_t total = 0;
    forEachSiteMapPoint(3.0, [&](const Point3&) { ++total; });
    EXPECT_EQ(total, 5706u + 22986u + 92106u);
}

TEST(SitePattern, OrderOfTheFirstPoints)
{
    const double r = 2.5;
    const Positions pts = patternPoints(r, 6, 28);
    const Point3 axes[6] = {{0, 0, r}, {0, 0, -r}, {r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pts[i].x, axes[i].x) << i;
        EXPECT_EQ(pts[i].y, axes[i].y) << i;
        EXPECT_EQ(pts[i].z, axes[i].z) << i;
    }
    // First ring, azimuth 0 then 0.628318531, with the rounded 2*pi of the pattern.
    const double zc = r * std::cos(1 * (6.28318531 / 28));
    const double rho = std::sqrt(r * r - zc * zc);
    const Point3 ring0[6] = {{rho, 0, zc}, {rho, 0, -zc}, {zc, rho, 0},
                             {-zc, rho, 0}, {0, zc, rho}, {0, -zc, rho}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(pts[6 + i].x, ring0[i].x) << i;
        EXPECT_DOUBLE_EQ(pts[6 + i].y, ring0[i].y) << i;
        EXPECT_DOUBLE_EQ(pts[6 + i].z, ring0[i].z) << i;
    }
    const double a = rho * std::cos(0.628318531), b = rho * std::sin(0.628318531);
    EXPECT_DOUBLE_EQ(pts[12].x, a);
    EXPECT_DOUBLE_EQ(pts[12].y, b);
    EXPECT_DOUBLE_EQ(pts[12].z, zc);
    EXPECT_DOUBLE_EQ(pts[17].x, b);
    EXPECT_DOUBLE_EQ(pts[17].y, -zc);
    EXPECT_DOUBLE_EQ(pts[17].z, a);
    // The great circles start after the rings: (r,0,0), (0,r,0), (0,0,r).
    const std::size_t gc = 6 + 60 * 63;
    EXPECT_DOUBLE_EQ(pts[gc].x, r);
    EXPECT_DOUBLE_EQ(pts[gc + 1].y, r);
    EXPECT_DOUBLE_EQ(pts[gc + 2].z, r);
    EXPECT_EQ(pts[gc].z, 0.0);
}

// ---- growth-site search -------------------------------------------------------------------

TEST_F(GrowthSitesTest, IcosahedronOffTheOriginIsRecentredOnItsCentreParticle)
{
    auto c = makeCluster("ico.txt", icosahedron13({1, 1, 1}));
    const double vertexDistance = std::sqrt(squaredDistance(c->positions[1], c->positions[0]));
    searchGrowthSites(*c);

    EXPECT_NEAR(c->positions[0].x, 0.0, 1e-15);
    EXPECT_NEAR(c->positions[0].y, 0.0, 1e-15);
    EXPECT_NEAR(c->positions[0].z, 0.0, 1e-15);
    EXPECT_NEAR(c->positions[5].x, icosahedron13()[5].x, 1e-12);
    EXPECT_EQ(c->capa[0], 0);
    for (int i = 1; i < 13; ++i) EXPECT_EQ(c->capa[i], 1) << i;
    EXPECT_NEAR(c->boundingRadius, vertexDistance, 1e-12);
    EXPECT_EQ(c->hasCentre, 1);
    EXPECT_EQ(c->centrePoint.x, 0.0);
    EXPECT_EQ(c->centrePoint.y, 0.0);
    EXPECT_EQ(c->centrePoint.z, 0.0);
    EXPECT_EQ(c->showSites, 1);

    // The lowest probe energy over the site map's points, recomputed point by point.
    double best = 99999.99;
    forEachSiteMapPoint(c->boundingRadius, [&](const Point3& p) {
        best = std::min(best, probeEnergy(*c, p.x, p.y, p.z));
    });
    EXPECT_TRUE(sameBits(c->bestSiteEnergy, best));
    EXPECT_LT(c->bestSiteEnergy, -2.0);   // a site over a face binds to three particles
}

TEST_F(GrowthSitesTest, FewerThanThirteenParticlesAreLeftUntouched)
{
    Positions twelve = icosahedron13({1, 1, 1});
    twelve.pop_back();
    auto c = makeCluster("twelve.txt", twelve);
    const Positions before = c->positions;
    std::vector<int> capaBefore;
    for (int i = 0; i < 12; ++i) capaBefore.push_back(c->capa[i]);
    const double radiusBefore = c->boundingRadius;

    searchGrowthSites(*c);

    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(c->positions[i].x, before[i].x);
        EXPECT_EQ(c->positions[i].y, before[i].y);
        EXPECT_EQ(c->positions[i].z, before[i].z);
        EXPECT_EQ(c->capa[i], capaBefore[i]);
    }
    EXPECT_EQ(c->boundingRadius, radiusBefore);
    EXPECT_EQ(c->showSites, 0);
    EXPECT_EQ(c->hasCentre, 0);
    EXPECT_EQ(c->bestSiteEnergy, 99999.99);
}

TEST_F(GrowthSitesTest, AllSwitchedOffGivesZeroButStillRecentres)
{
    auto c = makeCluster("ico.txt", icosahedron13({1, 1, 1}));
    for (int i = 0; i < 13; ++i) setOn(*c, i, 0);
    searchGrowthSites(*c);
    EXPECT_EQ(c->bestSiteEnergy, 0.0);
    EXPECT_NEAR(c->positions[0].x, 0.0, 1e-15);
    EXPECT_EQ(c->capa[0], 0);
}

// A ring with nothing near its centroid: the centroid itself is the core centre.
TEST_F(GrowthSitesTest, HollowClusterMovesItsCentroidToTheOrigin)
{
    Positions ring;
    for (int i = 0; i < 13; ++i) {
        const double a = 2.0 * M_PI * i / 13.0;
        ring.push_back({1 + 2.2 * std::cos(a), 2 + 2.2 * std::sin(a), 3});
    }
    auto c = makeCluster("ring.txt", ring);
    searchGrowthSites(*c);
    Point3 mean;
    for (const Point3& p : c->positions) {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        mean = mean + p;
    }
    EXPECT_NEAR(mean.x / 13, 0.0, 1e-12);
    EXPECT_NEAR(mean.y / 13, 0.0, 1e-12);
    EXPECT_NEAR(mean.z / 13, 0.0, 1e-12);
    EXPECT_NEAR(c->boundingRadius, 2.2, 1e-9);
    EXPECT_LT(c->bestSiteEnergy, 0.0);
}

// The search's pass p has the radius R0 + 0.3 * p (the site map instead adds 0.3 twice,
// which differs in the last bit for many radii). With only the centre particle on and
// every sphere inside distance 1, the outermost pass holds the lowest energy, on a slope
// steep enough that one bit of radius changes the energy.
TEST_F(GrowthSitesTest, OuterPassRadiusIsR0PlusTwiceThePassStep)
{
    Positions ico = icosahedron13();
    for (Point3& p : ico) p = Point3{0.345 * p.x, 0.345 * p.y, 0.345 * p.z};
    auto c = makeCluster("ico.txt", ico);
    for (int i = 1; i < 13; ++i) setOn(*c, i, 0);
    searchGrowthSites(*c);
    const double r0 = c->boundingRadius;

    double best = 99999.99, added = 99999.99;
    for (int pass = 0; pass < 3; ++pass)
        forEachSitePoint(r0 + 0.3 * pass, 6 + 2 * pass, 28 + 8 * pass, [&](const Point3& p) {
            best = std::min(best, probeEnergy(*c, p.x, p.y, p.z));
        });
    forEachSiteMapPoint(r0, [&](const Point3& p) {
        added = std::min(added, probeEnergy(*c, p.x, p.y, p.z));
    });
    ASSERT_FALSE(sameBits(best, added));   // the case tells the two radius rules apart
    EXPECT_TRUE(sameBits(c->bestSiteEnergy, best)) << c->bestSiteEnergy << " vs " << best;
    c->bestSiteEnergy = 99999.99;
    growth::probePassesDirect(*c);
    EXPECT_TRUE(sameBits(c->bestSiteEnergy, best));
}

// The batch passes and one recordSite call per point find the same energy, bit for bit.
TEST_F(GrowthSitesTest, FastPassesEqualTheDirectPasses)
{
    auto c = makeCluster("fcc.txt", fixtures::perturbed(fixtures::fccNearest(79, {0.1, 0, 0}), 0.04));
    for (int i = 0; i < 79; i += 7) setOn(*c, i, 0);
    searchGrowthSites(*c);
    const double fast = c->bestSiteEnergy;
    c->bestSiteEnergy = 99999.99;
    growth::probePassesDirect(*c);
    EXPECT_TRUE(sameBits(fast, c->bestSiteEnergy)) << fast << " vs " << c->bestSiteEnergy;
}
