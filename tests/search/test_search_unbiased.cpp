// The parts of the unbiased search: the vacant surface sites, the dynamic lattice
// search, the surface and rotation moves, the population's starts, and the assembly
// that puts them together without a lattice cut or a record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cluster/Energy.h"
#include "search/Assemblies.h"
#include "search/BestStore.h"
#include "search/Coordinates.h"
#include "search/Engine.h"
#include "search/GrowthSites.h"
#include "search/LatticeCuts.h"
#include "search/LatticeSearch.h"
#include "search/Population.h"
#include "search/SurfaceMoves.h"
#include "search/SurfaceSites.h"
#include "tests/support/SearchRuns.h"

using cluster::clusterEnergy;

using namespace search;

namespace {

const double kOrigin[3] = {0, 0, 0};
const double kOctahedralHole[3] = {0.70710678118654752, 0, 0};

// The fcc cut of 38 around an octahedral hole: the truncated octahedron of LJ38's
// global minimum, unrelaxed.
Positions truncatedOctahedron() { return latticeCut(Lattice::Fcc, 38, kOctahedralHole); }

double distance(const double* a, const double* b) { return std::sqrt(siteSquared(a, b)); }

// Particles of x within 1 +- 0.02 of p.
int touching(const Positions& positions, const double* p)
{
    const std::vector<double>& x = positions.values();
    int count = 0;
    for (std::size_t k = 0; k < x.size(); k += 3) count += std::fabs(distance(&x[k], p) - 1.0) < 0.02;
    return count;
}

// The positions of x as a set, rounded to 1e-9.
std::set<std::vector<long long>> positions(const Positions& cluster)
{
    const std::vector<double>& x = cluster.values();
    std::set<std::vector<long long>> s;
    for (std::size_t k = 0; k < x.size(); k += 3)
        s.insert({std::llround(x[k] * 1e9), std::llround(x[k + 1] * 1e9), std::llround(x[k + 2] * 1e9)});
    return s;
}

struct NamedCluster {
    const char* name;
    Positions x;
};

std::vector<NamedCluster> someClusters()
{
    SearchRandom random(17);
    Positions ico55 = latticeCut(Lattice::Icosahedral, 55, kOrigin);
    ico55.resize(50);   // a Mackay icosahedron with five vacancies
    return {{"fcc 38", truncatedOctahedron()},
            {"icosahedron 50", ico55},
            {"decahedron 75", latticeCut(Lattice::Decahedral, 75, kOrigin)},
            {"random 30", randomCluster(30, random)}};
}

}  // namespace

TEST(SearchSurfaceSites, EverySiteIsVacantTouchesThreeParticlesAndStandsApart)
{
    for (const NamedCluster& c : someClusters()) {
        const std::vector<SurfaceSite> sites = vacantSurfaceSites(c.x);
        ASSERT_FALSE(sites.empty()) << c.name;
        for (std::size_t s = 0; s < sites.size(); ++s) {
            EXPECT_GE(touching(c.x, sites[s].p), 3) << c.name;
            for (std::size_t k = 0; k < c.x.values().size(); k += 3) EXPECT_GE(distance(sites[s].p, &c.x.values()[k]), kOverlap - 1e-9) << c.name;
            for (std::size_t t = 0; t < s; ++t) EXPECT_GE(distance(sites[s].p, sites[t].p), kSiteSpacing) << c.name;
            EXPECT_DOUBLE_EQ(sites[s].energy, siteProbeEnergy(c.x, sites[s].p)) << c.name;
        }
    }
    // The icosahedron of 13 has one site over each of its 20 faces, and the best of them
    // is the growth site the full search uses.
    const Positions ico = latticeCut(Lattice::Icosahedral, 13, kOrigin);
    const std::vector<SurfaceSite> sites = vacantSurfaceSites(ico);
    EXPECT_EQ(sites.size(), 20u);
    double best = 0.0, growth[3];
    for (const SurfaceSite& s : sites) best = std::min(best, s.energy);
    EXPECT_NEAR(best, bestGrowthSite(ico, growth), 1e-9);
    EXPECT_EQ(vacantSurfaceSites(Positions::fromValues({0, 0, 0, 1, 0, 0})).size(), 0u);
}

// A fourfold hollow of a square facet is a site too: the fcc (100) face.
TEST(SearchSurfaceSites, TheHollowOfASquareFacetIsASite)
{
    Positions slab;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) slab.push_back({static_cast<double>(i), static_cast<double>(j), 0.0});
    const double hollow[3] = {1.5, 1.5, std::sqrt(0.5)};
    bool found = false;
    for (const SurfaceSite& s : vacantSurfaceSites(slab)) found = found || distance(s.p, hollow) < 1e-9;
    EXPECT_TRUE(found);
}

// The sites from the grids are those from all pairs: the same points in the same order
// with the same energies, bit for bit, on mid-size clusters of each kind (a Mackay
// icosahedron with an incomplete shell, a decahedral and an fcc cut, a random cluster
// with no lattice at all), and on the small ones above.
TEST(SearchSurfaceSites, TheGridsFindTheSitesAllPairsFind)
{
    SearchRandom random(23);
    std::vector<NamedCluster> clusters = someClusters();
    clusters.push_back({"icosahedron 250", latticeCut(Lattice::Icosahedral, 250, kOrigin)});
    clusters.push_back({"decahedron 300", latticeCut(Lattice::Decahedral, 300, kOrigin)});
    clusters.push_back({"fcc 400", latticeCut(Lattice::Fcc, 400, kOctahedralHole)});
    clusters.push_back({"random 300", randomCluster(300, random)});
    for (const NamedCluster& c : clusters) {
        const std::vector<SurfaceSite> grid = vacantSurfaceSites(c.x), all = vacantSurfaceSitesAllPairs(c.x);
        ASSERT_EQ(grid.size(), all.size()) << c.name;
        EXPECT_GT(grid.size(), 0u) << c.name;
        for (std::size_t k = 0; k < grid.size(); ++k) {
            EXPECT_EQ(std::memcmp(grid[k].p, all[k].p, sizeof grid[k].p), 0) << c.name << ", site " << k;
            EXPECT_EQ(std::memcmp(&grid[k].energy, &all[k].energy, sizeof(double)), 0) << c.name << ", site " << k;
        }
    }
}

// The moves keep every particle, put none on another, and the lattice search never
// raises the energy.
TEST(SearchUnbiasedMoves, KeepTheParticlesApartAndTheLatticeSearchNeverClimbs)
{
    struct Case {
        const char* name;
        std::unique_ptr<Move> move;
        bool neverClimbs;
    };
    Case moves[] = {{"lattice search", std::make_unique<LatticeSearchMove>(), true},
                    {"surface", std::make_unique<SurfaceMove>(), false},
                    {"rotation", std::make_unique<CapRotation>(), false}};
    for (const NamedCluster& c : someClusters()) {
        const double apart = std::min(kOverlap, closestPairDistance(c.x)) - 1e-9;
        for (Case& m : moves) {
            SearchRandom random(5);
            int changed = 0;
            for (int k = 0; k < 30; ++k) {
                Positions x = c.x;
                m.move->apply(x, random, 0.4);
                ASSERT_EQ(x.size(), c.x.size()) << m.name << " on " << c.name;
                EXPECT_GE(closestPairDistance(x), apart) << m.name << " on " << c.name;
                if (m.neverClimbs) {
                    EXPECT_LE(clusterEnergy(x), clusterEnergy(c.x) + 1e-9) << m.name << " on " << c.name;
                }
                changed += x != c.x;
            }
            // The drawing moves change the cluster every time.
            if (!m.neverClimbs) {
                EXPECT_EQ(changed, 30) << m.name << " on " << c.name;
            }
        }
    }
}

// One particle of the truncated octahedron taken from its place and put on top of a
// far particle: the lattice search puts it back into the vacancy, the rest untouched.
TEST(SearchUnbiasedMoves, TheLatticeSearchPutsAMisplacedParticleBackIntoItsVacancy)
{
    const Positions good = truncatedOctahedron();
    const int moved = 37;
    const double* from = &good.values()[3 * moved];
    int far = 0;
    for (int k = 0; k < 38; ++k)
        if (distance(&good.values()[3 * static_cast<std::size_t>(k)], from) > distance(&good.values()[3 * static_cast<std::size_t>(far)], from))
            far = k;
    Positions bad = good;
    const double* q = &good.values()[3 * static_cast<std::size_t>(far)];
    const double r = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    for (int d = 0; d < 3; ++d) bad.values()[3 * moved + d] = q[d] * (1.0 + 1.0 / r);   // an adatom on top of `far`
    ASSERT_EQ(touching(bad, &bad.values()[3 * moved]), 1);

    SearchRandom random(2), unchanged = random;
    Positions x = bad;
    LatticeSearchMove().apply(x, random, 0.4);
    EXPECT_EQ(random.next(), unchanged.next());
    EXPECT_EQ(positions(x), positions(good));
    EXPECT_NEAR(clusterEnergy(x), clusterEnergy(good), 1e-9);
    EXPECT_LT(clusterEnergy(x), clusterEnergy(bad) - 2.0);
}

// Clusters with nothing to mend stay as they are: the truncated octahedron, and the
// icosahedron of 13 with an adatom in one of its hollows, whose twenty hollows are all
// alike once the adatom's own pair with the site is left out.
TEST(SearchUnbiasedMoves, TheLatticeSearchLeavesAClusterWithNothingToMendAlone)
{
    Positions adatom = latticeCut(Lattice::Icosahedral, 13, kOrigin);
    double hollow[3];
    bestGrowthSite(adatom, hollow);
    adatom.push_back({hollow[0], hollow[1], hollow[2]});
    for (const Positions& c : {truncatedOctahedron(), adatom}) {
        Positions x = c;
        SearchRandom random(2);
        LatticeSearchMove().apply(x, random, 0.4);
        EXPECT_EQ(x, c) << c.size();
    }
}

TEST(SearchUnbiasedMoves, ARotationTurnsACapAboutAnAxisAndKeepsTheDistancesWithinIt)
{
    const Positions start = latticeCut(Lattice::Decahedral, 75, kOrigin);
    SearchRandom random(3);
    for (int k = 0; k < 20; ++k) {
        Positions x = start;
        CapRotation().apply(x, random, 0.4);
        // Particles that moved keep their distances to each other, as do those that stayed.
        std::vector<int> moved, stayed;
        for (int i = 0; i < 75; ++i)
            (distance(&x.values()[3 * static_cast<std::size_t>(i)], &start.values()[3 * static_cast<std::size_t>(i)]) > 1e-12 ? moved : stayed)
                .push_back(i);
        ASSERT_GE(moved.size(), 7u);
        EXPECT_GE(stayed.size(), 37u);
        for (const auto* group : {&moved, &stayed})
            for (int i : *group)
                for (int j : *group)
                    EXPECT_NEAR(distance(&x.values()[3 * static_cast<std::size_t>(i)], &x.values()[3 * static_cast<std::size_t>(j)]),
                                distance(&start.values()[3 * static_cast<std::size_t>(i)], &start.values()[3 * static_cast<std::size_t>(j)]), 1e-9);
    }
}

TEST(SearchPopulation, FirstARandomClusterPerWalkerThenTheBestOrARandomOne)
{
    const int n = 20;
    Positions held = latticeCut(Lattice::Fcc, n, kOrigin);
    struct Case {
        double bestShare;
        double expected;   // share of the later starts that are the best
    } cases[] = {{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}};
    for (const Case& c : cases) {
        BestStore best(nullptr);
        PopulationStarts starts(n, best, 3, c.bestShare);
        SearchRandom random(4);
        Positions x;
        // With no best yet, random clusters, as a walker's first start is.
        for (int k = 0; k < 2; ++k) {
            SearchRandom same = random;
            ASSERT_TRUE(starts.next(random, x));
            EXPECT_EQ(x, randomCluster(n, same));
        }
        best.offer(held, -1.0);
        // The third walker's first start is still random.
        ASSERT_TRUE(starts.next(random, x));
        EXPECT_NE(x, held);
        int fromBest = 0;
        for (int k = 0; k < 400; ++k) {
            ASSERT_TRUE(starts.next(random, x));
            ASSERT_EQ(x.values().size(), 3u * n);
            fromBest += x == held;
        }
        EXPECT_NEAR(fromBest / 400.0, c.expected, 0.07) << c.bestShare;
    }
}

// The unbiased search never sees the lattice cut or the record it is given: from the
// truncated octahedron the full search has LJ38 at its first quench; the unbiased one
// starts from a random cluster and is far above it after one step.
TEST(SearchUnbiasedAssembly, StartsFromRandomClustersOnlyAndRepeatsWithASeed)
{
    const Positions to38 = truncatedOctahedron();
    for (bool unbiased : {false, true}) {
        SearchSettings settings;
        settings.seed = 21;
        settings.unbiased = unbiased;
        SearchLimits limits;
        limits.steps = 1;
        const std::vector<double> recorded = testsupport::runSearch(38, settings, limits, {to38}).recorded;
        ASSERT_FALSE(recorded.empty());
        if (unbiased) EXPECT_GT(recorded.front(), -173.5);
        else EXPECT_NEAR(recorded.front(), -173.928427, 1e-4);
    }
    // The assembly's starts are the random clusters of plain basin hopping.
    BestStore best(nullptr);
    WalkAssembly a = unbiasedSearch(38, 0.8, 0.4, 1, best);
    SearchRandom random(9), same = random;
    Positions x;
    ASSERT_TRUE(a.starts->next(random, x));
    EXPECT_EQ(x, randomCluster(38, same));
    // Two runs with one walker and one seed find the same minima in the same order.
    std::vector<std::vector<double>> runs;
    for (int run = 0; run < 2; ++run) {
        runs.emplace_back();
        SearchSettings settings;
        settings.seed = 8;
        settings.unbiased = true;
        SearchLimits limits;
        limits.steps = 300;
        SizeSearch search(30, settings, limits, {}, [&](Positions& c, double e) {
            runs.back().push_back(e);
            runs.back().insert(runs.back().end(), c.values().begin(), c.values().end());
            return e;
        });
        search.run();
        EXPECT_EQ(search.steps(), 300);
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_GT(runs[0].size(), 31u);
}
