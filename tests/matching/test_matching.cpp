// MatchGeoPoliedro: pairing rule, centroid shift, tolerance, console report, and the
// grid search against the direct scan.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/Matching.h"
#include "analysis/Switches.h"
#include "tests/matching/ClusterFixtures.h"

using analysis::MatchGeoPoliedro;
using analysis::setOn;
using cluster::Cluster;
namespace matching = analysis::matching;

namespace analysis::matching {
// Readable parameter names in the test list.
inline void PrintTo(SiteSearch s, std::ostream* os) { *os << (s == SiteSearch::Direct ? "Direct" : "Grid"); }
}  // namespace analysis::matching

using fixtures::cubicGrid;
using fixtures::makeCluster;
using analysis::matching::SiteSearch;

namespace {

// Everything a run leaves behind, copied out so that two runs can be compared after their lattices
// have gone on to other values. The start value -7 is neither of the results 0 and 1 the tests
// expect, so a success flag that was not written shows up as a mismatch.
struct MatchRun {
    std::string console;
    int success = -7;
    std::vector<int> matched;
    std::vector<int> onFlags;
    int onCount = 0;
    Positions points;
};

// Takes the points by value because the matcher moves them in place: the caller's array stays as
// it was and can be given to a second search, while the moved copy comes back in the result. The
// lattice is changed for good, so a run that needs fresh switch states needs a fresh cluster.
MatchRun runMatch(Cluster& lattice, Positions points, SiteSearch search)
{
    MatchRun r;
    // -5 is neither a site index nor the -1 of an unpaired point, so an entry the matcher skips
    // cannot pass for an answer.
    r.matched.assign(points.size(), -5);
    testing::internal::CaptureStdout();
    matching::matchGeoPoliedro(lattice, points.points(), static_cast<int>(points.size()),
                               r.matched.data(), r.success, search);
    r.console = testing::internal::GetCapturedStdout();
    for (int g = 0; g < lattice.particleCount; ++g) r.onFlags.push_back(lattice.onFlag[g]);
    r.onCount = lattice.onCount;
    r.points = points;
    return r;
}

// Keeps the order of idx: point j lies on site idx[j] plus the shift, which lets a test compare
// the matched array with idx directly.
Positions sitesOf(const Positions& lattice, const std::vector<int>& idx,
                            const Point3& shift = {})
{
    Positions out;
    for (int g : idx) out.push_back(lattice[g] + shift);
    return out;
}

class MatchingTest : public ::testing::Test,
                     public ::testing::WithParamInterface<SiteSearch> {};

// Distinct site indices of the 5x5x5 grid, index = x + 5y + 25z, so 17 is (2,3,0). Both end sites
// 0 and 124 are in, and the order is unsorted, so results must follow point order and not site
// order.
const std::vector<int> kChosen = {17, 3, 42, 99, 60, 61, 0, 124, 85, 30};

}  // namespace

TEST_P(MatchingTest, PointsOnLatticeSitesMatchExactly)
{
    const auto grid = cubicGrid(5, 5, 5);
    auto lattice = makeCluster("lat.txt", grid);
    const MatchRun r = runMatch(*lattice, sitesOf(grid, kChosen), GetParam());

    EXPECT_EQ(r.console,
              "Executando MatchGeoPoliedro Lat=125 vs Clstr=10\n"
              "Primera rev. Dist=0.000000 Lat0=125 vs Clstr=10\n"
              "ClxVer 10\nDist 0.000000\nDijx 0.000000\nDijy 0.000000\nDijz 0.000000\n"
              " Matching dmClx=0.000000 <= Dbsal 0.500000\n");
    EXPECT_EQ(r.success, 1);
    EXPECT_EQ(r.matched, kChosen);
    EXPECT_EQ(r.onCount, 10);
    // Sites left without a point end at -1, not at the 0 that setOn gives a particle switched off
    // by hand.
    for (int g = 0; g < 125; ++g) {
        const bool chosen = std::find(kChosen.begin(), kChosen.end(), g) != kChosen.end();
        EXPECT_EQ(r.onFlags[g], chosen ? 1 : -1) << g;
    }
}

// The shift of 0.3 is below half the unit spacing, so each point still has its own site as the
// nearest one. The mean offset is then exactly this shift, and removing it brings (2.3,3,0) back
// to (2,3,0).
TEST_P(MatchingTest, ShiftedPointsAreMovedBackOntoTheirSites)
{
    const auto grid = cubicGrid(5, 5, 5);
    auto lattice = makeCluster("lat.txt", grid);
    const MatchRun r = runMatch(*lattice, sitesOf(grid, kChosen, {0.3, 0, 0}), GetParam());

    // The first line gives the distance before the shift; the later "Dist " with a space, not "=",
    // gives the one after it.
    EXPECT_NE(r.console.find("Primera rev. Dist=0.300000 Lat0=125 vs Clstr=10\n"), std::string::npos);
    EXPECT_NE(r.console.find("Dist 0.000000\n"), std::string::npos) << r.console;
    EXPECT_EQ(r.success, 1);
    EXPECT_EQ(r.matched, kChosen);
    for (std::size_t j = 0; j < kChosen.size(); ++j)
        EXPECT_NEAR(r.points[j].x, grid[kChosen[j]].x, 1e-12);   // the caller's copy moved
}

// One point 0.6 off its site: after the shift it stays about 0.594 away, which only the
// 98-particle tolerance of 0.65 accepts.
TEST_P(MatchingTest, NinetyEightParticlesHaveTheWiderTolerance)
{
    const auto grid = cubicGrid(5, 5, 5);
    for (int m : {97, 98, 99}) {
        // Loaded anew for each size, since the previous run has rewritten the switch states.
        auto lattice = makeCluster("lat.txt", grid);
        std::vector<int> idx;
        for (int g = 0; g < m; ++g) idx.push_back(g);
        Positions pts = sitesOf(grid, idx);
        const double step = 0.6 / std::sqrt(3.0);
        // Site 40 is (0,3,1). Each axis moves by 0.346, less than half the spacing, so it remains
        // the nearest site. The centroid shift takes back 0.6/m, which for m = 98 leaves 0.6 *
        // 97/98 = 0.593878.
        pts[40] = pts[40] + Point3{step, step, step};
        const MatchRun r = runMatch(*lattice, pts, GetParam());
        const bool wide = m == 98;
        EXPECT_EQ(r.success, wide ? 1 : 0) << "M=" << m;
        const std::string verdict = wide ? " Matching dmClx=0.593878 <= Dbsal 0.650000\n"
                                         : "*** Fracaso *** 0.500000\n";
        EXPECT_NE(r.console.find(verdict), std::string::npos) << "M=" << m << "\n" << r.console;
        // Pairs are switched on even when the tolerance then rejects the match.
        EXPECT_EQ(r.onCount, m);
    }
}

// Two points 0.5 (exactly) off their sites in opposite directions: no shift, the largest
// distance equals the tolerance, and that still counts as a match.
TEST_P(MatchingTest, DistanceEqualToTheToleranceMatches)
{
    struct Case {
        double offset;
        int success;
    };
    // 0.5 has an exact binary form, so the equality is a true one and not a matter of rounding.
    // The offsets +0.5 and -0.5 average to zero, which keeps the centroid shift from reducing the
    // distance.
    for (const Case c : {Case{0.5, 1}, Case{0.5000001, 0}}) {
        auto lattice = makeCluster("lat.txt", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}});
        const MatchRun r = runMatch(*lattice, {{c.offset, 0, 0}, {4 - c.offset, 0, 0}}, GetParam());
        EXPECT_EQ(r.success, c.success) << c.offset;
        EXPECT_EQ(r.matched, (std::vector<int>{0, 1}));
    }
}

TEST_P(MatchingTest, EquidistantSitesGoToTheLowerIndex)
{
    // Site 0 at x = 1, site 1 at x = 0: the point halfway takes site 0.
    auto lattice = makeCluster("lat.txt", {{1, 0, 0}, {0, 0, 0}, {7, 7, 7}});
    // Both sites are 0.5 away. The lower index sits at the larger x, so a search that settled ties
    // by coordinate would answer 1 here.
    const MatchRun r = runMatch(*lattice, {{0.5, 0, 0}}, GetParam());
    EXPECT_NE(r.console.find("Primera rev. Dist=0.500000"), std::string::npos);
    EXPECT_EQ(r.matched, std::vector<int>{0});
    EXPECT_EQ(r.onFlags, (std::vector<int>{1, -1, -1}));
}

TEST_P(MatchingTest, NoPointsExcludeEverySiteAndSucceed)
{
    auto lattice = makeCluster("lat.txt", cubicGrid(3, 3, 3));
    const MatchRun r = runMatch(*lattice, {}, GetParam());
    EXPECT_EQ(r.success, 1);
    EXPECT_EQ(r.onCount, 0);
    EXPECT_EQ(r.onFlags, std::vector<int>(27, -1));
    EXPECT_NE(r.console.find("Primera rev. Dist=0.000000 Lat0=27 vs Clstr=0\n"), std::string::npos);
}

// More points than sites cannot be laid onto the lattice: a failure, and the lattice
// keeps its switch states.
TEST_P(MatchingTest, MorePointsThanSitesFailWithoutPairing)
{
    // One site is switched off beforehand so that an untouched lattice can be told from a reset
    // one: pairing would leave 1 and -1, not 1, 1, 0, 1.
    auto lattice = makeCluster("lat.txt", cubicGrid(2, 2, 1));
    setOn(*lattice, 2, 0);
    const MatchRun r = runMatch(*lattice, cubicGrid(3, 2, 1), GetParam());
    EXPECT_EQ(r.console,
              "Executando MatchGeoPoliedro Lat=4 vs Clstr=6\n"
              " No Matching: cluster of 6 particles does not fit a lattice of 4\n");
    EXPECT_EQ(r.success, 0);
    EXPECT_EQ(r.onFlags, (std::vector<int>{1, 1, 0, 1}));
    EXPECT_EQ(r.onCount, 3);
    // The early return still fills the array: each of the six entries is -1 instead of the -5 it
    // started with.
    EXPECT_EQ(r.matched, std::vector<int>(6, -1));
}

INSTANTIATE_TEST_SUITE_P(BothSearches, MatchingTest,
                         ::testing::Values(SiteSearch::Direct, SiteSearch::Grid),
                         [](const auto& info) {
                             // The name becomes the test's suffix, so it has to be unique and made
                             // of characters GoogleTest accepts.
                             return std::string(info.param == SiteSearch::Direct ? "Direct" : "Grid");
                         });

// ---- the grid against the direct scan ------------------------------------------------------

class MatchingGridTest : public ::testing::Test {};

// Half-integer points on an integer lattice are full of ties; points outside the lattice,
// far away, and ones that pair with distant sites once the near ones are taken exercise
// the outer rings of the grid. Both searches must agree on every pair and every line.
TEST_F(MatchingGridTest, GridGivesTheSamePairsAsTheDirectScan)
{
    struct Case {
        const char* name;
        Positions lattice;
        Positions points;
    };
    const auto grid = cubicGrid(9, 7, 6, {-4, -3, -2});
    Positions halves, outside, crowd, wobbly;
    // Integer divisions lay the points out in layers of 7 x 5 cell centres, each equally far from
    // eight sites. For i = 37 the point is (-1.5, -2.5, -0.5).
    for (int i = 0; i < 60; ++i) halves.push_back({-3.5 + (i % 7), -2.5 + (i / 7) % 5, -1.5 + i / 35});
    for (int i = 0; i < 40; ++i) outside.push_back({-9.0 + 0.45 * i, 6.5 - 0.3 * i, (i % 3) * 4.0 - 5.0});
    outside.push_back({1e6, -2e6, 3e5});
    // 300 points packed into a patch of 0.09 by 0.377 compete for 378 sites, so later points have
    // to reach further and further out.
    for (int i = 0; i < 300; ++i) crowd.push_back({0.01 * (i % 10), 0.013 * (i / 10), 0.0});
    wobbly = fixtures::perturbed(fixtures::fccNearest(200, {0.2, 0.1, 0.0}), 0.2);
    // In fccFull there are as many points as sites, so the last points must take whatever is left,
    // however far away.
    const std::vector<Case> cases = {
        {"halves", grid, halves},
        {"outside", grid, outside},
        {"crowd", grid, crowd},
        {"fcc", fixtures::fccNearest(900, {}), wobbly},
        {"fccFull", fixtures::fccNearest(200, {}), fixtures::fccNearest(200, {0.1, 0.0, 0.0})},
    };
    // Each search gets its own copy of the lattice, because the first run's switch states would
    // otherwise carry over into the second.
    for (const Case& c : cases) {
        auto a = makeCluster("a.txt", c.lattice);
        auto b = makeCluster("b.txt", c.lattice);
        const MatchRun direct = runMatch(*a, c.points, SiteSearch::Direct);
        const MatchRun fast = runMatch(*b, c.points, SiteSearch::Grid);
        EXPECT_EQ(fast.console, direct.console) << c.name;
        EXPECT_EQ(fast.matched, direct.matched) << c.name;
        EXPECT_EQ(fast.onFlags, direct.onFlags) << c.name;
        EXPECT_EQ(fast.onCount, direct.onCount) << c.name;
        EXPECT_EQ(fast.success, direct.success) << c.name;
        // A fatal check, as the loop below indexes both arrays by the size of one.
        ASSERT_EQ(fast.points.size(), direct.points.size());
        // Compares bytes, not values: the shift must come from the same operations in the same
        // order, and even 0.0 against -0.0 would count as a difference.
        for (std::size_t j = 0; j < fast.points.size(); ++j)
            EXPECT_EQ(std::memcmp(&fast.points[j], &direct.points[j], sizeof(Point3)), 0) << c.name;
    }
}

// The member operation runs the same report (it picks a search by size).
TEST_F(MatchingGridTest, MemberOperationReportsLikeTheDirectScan)
{
    const auto sites = fixtures::fccNearest(900, {});
    auto a = makeCluster("a.txt", sites);
    auto b = makeCluster("b.txt", sites);
    const auto pts = fixtures::perturbed(fixtures::fccNearest(120, {0.3, 0.0, 0.1}), 0.1);
    const MatchRun direct = runMatch(*a, pts, SiteSearch::Direct);

    // A separate copy, since this call moves the points it is given and goes around runMatch,
    // which would have made one.
    Positions copy = pts;
    std::vector<int> matched(pts.size());
    int success = -1;
    testing::internal::CaptureStdout();
    MatchGeoPoliedro(*b, copy.points(), static_cast<int>(copy.size()), matched.data(), success);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), direct.console);
    EXPECT_EQ(matched, direct.matched);
    EXPECT_EQ(success, direct.success);
}
