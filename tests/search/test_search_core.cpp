// The pieces of the search: the lattice cuts and growth sites that seed the walkers,
// relaxed with L-BFGS on the fused sweep, and the record file whose energy must be the
// viewer's own. (The sweeps and L-BFGS themselves are tested in tests/numerics/.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "numerics/Lbfgs.h"
#include "numerics/LjSweeps.h"
#include "search/Coordinates.h"
#include "search/GrowthSites.h"
#include "search/LatticeCuts.h"
#include "search/ParticleEnergies.h"
#include "search/Record.h"
#include "search/Starts.h"
#include "tests/support/TestFiles.h"

using cluster::Cluster;
using cluster::ClusterWriteRequest;
using numerics::Lbfgs;
using numerics::LbfgsResult;
using numerics::LbfgsSettings;
using numerics::LjEnergyGradientScratch;
using numerics::LjSweepScratch;

using analysis::loadCluster;

using namespace search;

namespace {

struct Relaxed {
    double energy;
    double largestGradient;
};

Relaxed relax(Positions& positions, double tolerance = 1e-6)
{
    std::vector<double>& x = positions.values();
    LjSweepScratch scratch;
    Lbfgs lbfgs;
    std::vector<double> g;
    LbfgsSettings s;
    s.gradientTolerance = tolerance;
    const int n = static_cast<int>(x.size());
    LbfgsResult r = lbfgs.minimise(n, x.data(), g, [&](const double* p, double* grad) {
        double f = 0.0;
        LjEnergyGradientScratch(n, p, f, grad, scratch);
        return f;
    }, s);
    return {r.energy, r.largestGradient};
}

}  // namespace

// Each lattice cut around its symmetric centre is the global minimum of that size once
// relaxed: the search's lattice starts land in these funnels.
TEST(SearchStarts, LatticeCutsRelaxToTheKnownMinima)
{
    const double a = 1.0 / std::sqrt(2.0);
    struct Case {
        Lattice lattice;
        int n;
        double centre[3];
        double energy;
    } cases[] = {
        {Lattice::Icosahedral, 13, {0, 0, 0}, -44.326801},
        {Lattice::Icosahedral, 55, {0, 0, 0}, -279.248470},
        {Lattice::Fcc, 38, {a, 0, 0}, -173.928427},
        {Lattice::Decahedral, 7, {0, 0, 0.5257311121}, -16.505384},
    };
    for (const Case& c : cases) {
        Positions x = latticeCut(c.lattice, c.n, c.centre);
        ASSERT_EQ(static_cast<int>(x.values().size()), 3 * c.n);
        EXPECT_NEAR(relax(x).energy, c.energy, 1e-6) << c.n;
    }
}

// Every shape of large clusters has exactly n particles, none two closer than the
// overlap distance 0.8, at sizes across the table: closed Mackay sizes and sizes just
// past them (an overlayer of one particle), the small sizes and the table's last.
TEST(SearchStarts, EveryMotifHasItsParticlesAndNoneOverlap)
{
    const Motif motifs[] = {Motif::Mackay, Motif::AntiMackay, Motif::Ino, Motif::Marks, Motif::TruncatedOctahedron};
    for (int n : {13, 14, 38, 55, 98, 148, 250, 309, 400, 562, 777, 923, 1100, 1415, 1416, 1612})
        for (Motif m : motifs)
            for (int variant : {0, 1}) {
                const std::vector<double> x = motifCluster(m, n, variant).values();
                ASSERT_EQ(x.size(), 3u * static_cast<std::size_t>(n)) << n;
                double closest = 1e300;
                for (std::size_t i = 0; i < x.size(); i += 3)
                    for (std::size_t j = i + 3; j < x.size(); j += 3) {
                        double d2 = 0.0;
                        for (int d = 0; d < 3; ++d) d2 += (x[i + d] - x[j + d]) * (x[i + d] - x[j + d]);
                        closest = std::min(closest, d2);
                    }
                EXPECT_GE(std::sqrt(closest), 0.8) << "N " << n << ", motif " << static_cast<int>(m) << ", variant " << variant;
            }
}

// At the closed Mackay sizes the search's first motif start is the Mackay icosahedron:
// relaxed, the icosahedron's energy (309's is the known -2007.218985; the others are
// those of the relaxed Mackay icosahedra).
TEST(SearchStarts, AtTheClosedMackaySizesTheFirstMotifIsTheIcosahedron)
{
    const struct {
        int n;
        double energy;
    } cases[] = {{309, -2007.218985}, {561, -3842.393626}, {923, -6552.722600}, {1415, -10308.889017}};
    for (const auto& c : cases) {
        Positions ico = motifCluster(Motif::Mackay, c.n);
        EXPECT_NEAR(relax(ico, 1e-5).energy, c.energy, 1e-6) << c.n;
        MotifStarts starts(c.n);
        SearchRandom random(1);
        Positions first;
        ASSERT_TRUE(starts.next(random, first));
        EXPECT_NEAR(relax(first, 1e-5).energy, c.energy, 1e-6) << c.n;
        // Handed out lowest first, each once.
        const std::vector<double>& e = starts.rankedEnergies();
        for (std::size_t k = 1; k < e.size(); ++k) EXPECT_GT(e[k], e[k - 1]) << c.n;
    }
}

// The tetrahedral packings: seventeen tetrahedra of edge e whose shared faces count
// once (edge 2: 10 sites a tetrahedron, 56 in all; edge 3: 20 a tetrahedron, 144), and
// their cuts have exactly n particles, none two closer than the overlap distance, centred
// on the packing's centre, at sizes across the table: below and at the smallest
// packing, one past it, LJ98, a packing's whole size and one more, and the table's last.
TEST(SearchStarts, TetrahedralPackingsCountSharedFacesOnceAndTheirCutsDoNotOverlap)
{
    EXPECT_EQ(tetrahedralPackingSize(2), 56);
    EXPECT_EQ(tetrahedralPackingSize(3), 144);
    for (int n : {13, 56, 57, 98, 144, 145, 400, 1612})
        for (int variant : {0, 1}) {
            const Positions p = tetrahedralCluster(n, variant);
            const std::vector<double>& x = p.values();
            ASSERT_EQ(x.size(), 3u * static_cast<std::size_t>(n)) << n;
            double closest = 1e300, centroid[3] = {0, 0, 0};
            for (std::size_t i = 0; i < x.size(); i += 3) {
                for (int d = 0; d < 3; ++d) centroid[d] += x[i + d] / n;
                for (std::size_t j = i + 3; j < x.size(); j += 3) closest = std::min(closest, squaredDistance(&x[i], &x[j]));
            }
            EXPECT_GE(std::sqrt(closest), 0.8) << "N " << n << ", variant " << variant;
            // A cut of whole levels about the centre is centred itself; the part level
            // filled by energy moves the centroid off it by less than a bond.
            const double zero[3] = {0, 0, 0};
            EXPECT_LT(squaredDistance(centroid, zero), variant == 0 && (n == 56 || n == 144) ? 1e-20 : 1.0) << n << ", variant " << variant;
        }
}

// LJ98's structure, the Leary tetrahedron, is the first tetrahedral start the search
// gives at 98: relaxed, its known energy, 0.0224 below the icosahedral minimum the
// lattice cuts lead to.
TEST(SearchStarts, TheFirstTetrahedralStartOf98RelaxesToTheLearyTetrahedron)
{
    TetrahedralStarts starts(98);
    SearchRandom random(1);
    Positions first;
    ASSERT_TRUE(starts.next(random, first));
    EXPECT_NEAR(relax(first, 1e-5).energy, -543.665361, 1e-6);
    const std::vector<double>& e = starts.rankedEnergies();
    for (std::size_t k = 1; k < e.size(); ++k) EXPECT_GT(e[k], e[k - 1]);
    Positions x;
    for (std::size_t k = 1; k < e.size(); ++k) EXPECT_TRUE(starts.next(random, x)) << k;
    EXPECT_FALSE(starts.next(random, x));
}

TEST(SearchStarts, BestGrowthSiteRefillsTheGapOfAnIcosahedron)
{
    const double centre[3] = {0, 0, 0};
    Positions ico = latticeCut(Lattice::Icosahedral, 13, centre);
    relax(ico);
    for (int removed : {1, 7, 12}) {
        Positions x = withoutParticle(ico, removed);
        double site[3];
        bestGrowthSite(x, site);
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(site[d], ico.values()[static_cast<std::size_t>(3 * removed + d)], 0.1) << removed;
        x.push_back({site[0], site[1], site[2]});
        EXPECT_NEAR(relax(x).energy, -44.326801, 1e-6);
    }
}

TEST(SearchStarts, WeakestParticleOfAnIcosahedronWithAnAdatomIsTheAdatom)
{
    const double centre[3] = {0, 0, 0};
    Positions x = latticeCut(Lattice::Icosahedral, 13, centre);
    relax(x);
    double site[3];
    bestGrowthSite(x, site);
    x.push_back({site[0], site[1], site[2]});
    const std::vector<double> e = particleEnergies(x);
    int weakest = 0;
    for (int i = 1; i < 14; ++i)
        if (e[static_cast<std::size_t>(i)] > e[static_cast<std::size_t>(weakest)]) weakest = i;
    EXPECT_EQ(weakest, 13);
}

TEST(SearchRecords, RecordFileEnergyIsTheViewersPotLj)
{
    SearchRandom random(8);
    for (int n : {2, 13, 38, 150}) {
        Positions x = randomCluster(n, random);
        relax(x);
        polishCluster(x);
        testsupport::writeBestEnergyTable("TabPot.dat");
        const records::RecordOutcome a = recordCluster(recordPlaceOf("TabPot.dat"), x);
        ASSERT_TRUE(a.recorded()) << a.why;
        char name[32];
        std::snprintf(name, sizeof name, "da%03d.000", n);
        const std::unique_ptr<Cluster> loaded = loadCluster(name);
        Cluster& c = *loaded;
        ASSERT_EQ(c.particleCount, n);
        EXPECT_EQ(c.PotLj(), a.energy) << n;
        const auto lines = testsupport::readLines("TabPot.dat");
        ASSERT_EQ(lines.size(), 1613u);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%4d  %22.14f", n, a.energy);
        EXPECT_EQ(lines[static_cast<std::size_t>(n)], expected);
    }
}

TEST(SearchRecords, AWorseOrEqualClusterLeavesTableAndRecordAlone)
{
    testsupport::writeBestEnergyTable("TabPot.dat", {{13, -44.32680141953401}});
    const std::string table = testsupport::readText("TabPot.dat");
    const double centre[3] = {0, 0, 0};
    Positions x = latticeCut(Lattice::Icosahedral, 13, centre);
    relax(x);
    polishCluster(x);
    records::RecordOutcome a = recordCluster(recordPlaceOf("TabPot.dat"), x);
    EXPECT_FALSE(a.recorded());
    EXPECT_FALSE(a.failed());
    x[0].x += 0.05;   // a worse point
    a = recordCluster(recordPlaceOf("TabPot.dat"), x);
    EXPECT_FALSE(a.recorded());
    EXPECT_EQ(testsupport::readText("TabPot.dat"), table);
    EXPECT_FALSE(std::ifstream("da013.000").good());
}

// The record is what the viewer's optimisation key writes for the relaxed cluster: read
// back and written by the viewer's own writer it comes out the same (the viewer adds the
// empty trailer line it reads at the end of any file).
TEST(SearchRecords, RecordFileIsInTheViewersOwnLayout)
{
    testsupport::writeBestEnergyTable("TabPot.dat");
    const double centre[3] = {0.3, -0.2, 0.1};
    Positions x = latticeCut(Lattice::Decahedral, 23, centre);
    relax(x);
    polishCluster(x);
    ASSERT_TRUE(recordCluster(recordPlaceOf("TabPot.dat"), x).recorded());
    const std::unique_ptr<Cluster> loaded = loadCluster("da023.000");
    Cluster& c = *loaded;
    c.writeFile("viewer.txt", ClusterWriteRequest::recordFile());
    EXPECT_EQ(testsupport::readText("viewer.txt"), testsupport::readText("da023.000") + "\n");
}
