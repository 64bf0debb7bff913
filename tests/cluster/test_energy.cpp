// Lennard-Jones energy and gradient of a cluster, and of plain positions.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "cluster/Energy.h"
#include "TestFiles.h"
#include "tests/support/ClusterFiles.h"

using analysis::loadCluster;
using cluster::Cluster;
using cluster::clusterEnergy;
using cluster::clusterMaxGradientNorm;
using cluster::kEnergyMaxCount;

using namespace testfiles;

namespace {

// Loads the points as a cluster file written in the test's folder.
std::unique_ptr<Cluster> makeCluster(const Positions& points, const std::string& name = "e.txt")
{
    testsupport::writeClusterFile(name, points);
    return loadCluster(name);
}

}  // namespace

TEST(Energy, KnownPairEnergies)
{
    EXPECT_EQ(makeCluster({{0, 0, 0}, {1, 0, 0}})->PotLj(), -1.0);
    auto half = makeCluster({{0, 0, 0}, {0, std::pow(2.0, 1.0 / 6.0), 0}});   // h = 1/2
    EXPECT_NEAR(half->PotLj(), -0.75, 1e-14);
    EXPECT_NEAR(half->potentialEnergy, -0.75, 1e-14);

    // Fewer than two particles, or fewer than two switched on: no energy.
    EXPECT_EQ(makeCluster({{0, 0, 0}})->PotLj(), 0.0);
    auto pair = makeCluster({{0, 0, 0}, {1, 0, 0}});
    pair->onFlag[1] = -1;
    EXPECT_EQ(pair->PotLj(), 0.0);

    // At the pair minimum the gradient is exactly zero.
    auto dimer = makeCluster({{0, 0, 0}, {0, 0, 1}});
    EXPECT_EQ(dimer->GradLj(), 0.0);
    ASSERT_EQ(dimer->gradient.size(), 2u);
    EXPECT_EQ(dimer->gradient[1].z, 0.0);
}

TEST(Energy, SwitchedOffParticleTakesNoPart)
{
    const Point3 a{0, 0, 0}, b{0.9, 0.3, 0}, c{0.2, 1.1, 0.4};
    auto three = makeCluster({a, b, c}, "three.txt");
    three->onFlag[1] = 0;
    auto two = makeCluster({a, c}, "two.txt");
    EXPECT_EQ(three->PotLj(), two->PotLj());
    EXPECT_EQ(three->GradLj(), two->GradLj());
    EXPECT_EQ(three->gradient[1].x, 0.0);
    EXPECT_EQ(three->gradient[1].y, 0.0);
    EXPECT_EQ(three->gradient[1].z, 0.0);
    EXPECT_EQ(three->gradient[2].y, two->gradient[1].y);
    EXPECT_EQ(three->gradient[0].x, two->gradient[0].x);
}

TEST(Energy, GradientMatchesCentralDifferences)
{
    auto c = makeCluster({{0, 0, 0}, {1.05, 0.1, -0.05}, {0.45, 0.95, 0.1}, {0.5, 0.3, 0.85},
                          {-0.6, 0.7, 0.3}, {1.4, 1.0, 0.6}, {0.2, -0.9, 0.5}});
    c->onFlag[6] = 0;
    const double largest = c->GradLj();
    EXPECT_EQ(largest, c->maxGradientNorm);
    const std::vector<Point3> g = c->gradient;
    const double h = 1e-6;
    double norm = 0.0;
    for (int i = 0; i < c->particleCount; ++i) {
        double* coords[3] = {&c->positions[i].x, &c->positions[i].y, &c->positions[i].z};
        const double analytic[3] = {g[i].x, g[i].y, g[i].z};
        for (int k = 0; k < 3; ++k) {
            const double keep = *coords[k];
            *coords[k] = keep + h;
            const double up = c->PotLj();
            *coords[k] = keep - h;
            const double down = c->PotLj();
            *coords[k] = keep;
            EXPECT_NEAR(analytic[k], (up - down) / (2 * h), 1e-5 * std::max(1.0, std::fabs(analytic[k])))
                << "particle " << i << " component " << k;
        }
        norm = std::max(norm, std::sqrt(g[i].x * g[i].x + g[i].y * g[i].y + g[i].z * g[i].z));
    }
    EXPECT_EQ(norm, largest);

    // Every call replaces the buffer with a fresh one.
    c->positions[1].x += 0.01;
    c->GradLj();
    EXPECT_NE(c->gradient[1].x, g[1].x);
}

TEST(Energy, CollisionLineAndNonFiniteEnergy)
{
    auto close = makeCluster({{0, 0, 0}, {1, 0, 0}, {1.05, 0, 0}});
    ::testing::internal::CaptureStdout();
    const double e = close->PotLj();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\n*** quit or open new file *** colision i=1 j=2 d=0.0025\n");
    EXPECT_GT(e, 1e15);   // the pair is still added

    auto same = makeCluster({{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}});
    ::testing::internal::CaptureStdout();
    const double inf = same->PotLj();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\n*** quit or open new file *** colision i=0 j=1 d=0\n");
    EXPECT_FALSE(std::isfinite(inf));
}

TEST(Energy, SizeLimit)
{
    // A simple cubic block, 1.0 apart: 3871 particles get an energy, 3872 none.
    Positions grid;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z) grid.push_back({double(x), double(y), double(z)});
    grid.resize(3872);
    auto big = makeCluster(grid, "big.txt");
    big->maxGradientNorm = 2.5;
    EXPECT_EQ(big->PotLj(), 0.0);
    EXPECT_EQ(big->potentialEnergy, 0.0);
    EXPECT_EQ(big->GradLj(), 2.5);
    EXPECT_TRUE(big->gradient.empty());

    grid.pop_back();
    auto limit = makeCluster(grid, "limit.txt");
    EXPECT_LT(limit->PotLj(), -10000.0);
    EXPECT_GT(limit->GradLj(), 0.0);
    EXPECT_EQ(limit->gradient.size(), 3871u);
}

// The energy of plain positions is the viewer's to the last bit, as coordinates too,
// with switched-off particles left out of the positions and beyond the viewer's limit.
TEST(Energy, PlainPositionsGiveTheViewersNumbersBitForBit)
{
    Positions points;
    for (int i = 0; i < 40; ++i)   // a loose spiral: no two particles closer than about 0.9
        points.push_back({1.3 * std::cos(2.4 * i), 1.3 * std::sin(2.4 * i), 0.21 * i});
    auto c = makeCluster(points);
    EXPECT_EQ(clusterEnergy(points), c->PotLj());
    EXPECT_EQ(clusterMaxGradientNorm(points), c->GradLj());

    std::vector<double> coordinates = points.values();
    EXPECT_EQ(clusterEnergy(coordinates), c->PotLj());
    coordinates.insert(coordinates.end(), {7.0, 7.0});   // trailing coordinates take no part
    EXPECT_EQ(clusterEnergy(coordinates), c->PotLj());

    for (int off : {0, 17, 39}) c->onFlag[off] = 0;
    Positions on;
    for (int i = 0; i < 40; ++i)
        if (i != 0 && i != 17 && i != 39) on.push_back(points[static_cast<std::size_t>(i)]);
    EXPECT_EQ(clusterEnergy(on), c->PotLj());
    EXPECT_EQ(clusterMaxGradientNorm(on), c->GradLj());

    EXPECT_EQ(clusterEnergy(Positions{}), 0.0);
    EXPECT_EQ(clusterEnergy(Positions{{1, 2, 3}}), 0.0);
    EXPECT_EQ(clusterMaxGradientNorm(Positions{{1, 2, 3}}), 0.0);
}

TEST(Energy, PlainPositionsHaveNoSizeLimit)
{
    Positions grid;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z) grid.push_back({double(x), double(y), double(z)});
    grid.resize(kEnergyMaxCount + 1);
    const double e = clusterEnergy(grid);
    grid.pop_back();
    EXPECT_LT(e, clusterEnergy(grid));   // one more particle, one more bound neighbour
    EXPECT_GT(clusterMaxGradientNorm(grid), 0.0);
}
