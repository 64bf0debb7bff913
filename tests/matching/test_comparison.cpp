// ComparaApaga: greedy pairing in index order, switch states and console lines.

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "analysis/Comparison.h"
#include "analysis/Switches.h"
#include "tests/matching/ClusterFixtures.h"

using analysis::ComparaApaga;
using analysis::setOn;
using cluster::Cluster;

using fixtures::icosahedron13;
using fixtures::makeCluster;

namespace {

class ComparisonTest : public ::testing::Test {
protected:
    std::string compare(Cluster& a, Cluster& b, double tolerance = 0.33)
    {
        testing::internal::CaptureStdout();
        ComparaApaga(a, b, unpaired, largest, tolerance);
        return testing::internal::GetCapturedStdout();
    }
    int unpaired = -1;
    double largest = 0.0;
};

int onFlagCount(const Cluster& c, int value)
{
    int n = 0;
    for (int i = 0; i < c.particleCount; ++i) n += c.onFlag[i] == value ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(ComparisonTest, IdenticalClustersPairCompletelyAndEndSwitchedOff)
{
    auto a = makeCluster("a.txt", icosahedron13({0.5, 0, 0}));
    auto b = makeCluster("b.txt", icosahedron13({0.5, 0, 0}));
    setOn(*a, 3, 0);   // switched back on before the comparison
    EXPECT_EQ(compare(*a, *b),
              "\nExecuta Compara Apaga clstr_1 = 13 vs clstr_2=13\n"
              "Particulas que no coinciden cluster 1 = 0\n"
              "Particulas que no coinciden cluster 2 = 0\n");
    EXPECT_EQ(unpaired, 0);
    EXPECT_EQ(largest, 0.0);
    EXPECT_EQ(a->onCount, 0);
    EXPECT_EQ(b->onCount, 0);
    EXPECT_EQ(onFlagCount(*a, 0), 13);
    EXPECT_EQ(onFlagCount(*b, 0), 13);
}

TEST_F(ComparisonTest, DistantExtraParticleLastKeepsTheLargestDouble)
{
    auto a = makeCluster("a.txt", icosahedron13());
    Positions more = icosahedron13();
    more.push_back({10, 0, 0});
    auto b = makeCluster("b.txt", more);
    const std::string out = compare(*a, *b);
    EXPECT_NE(out.find("cluster 1 = 0\n"), std::string::npos);
    EXPECT_NE(out.find("cluster 2 = 1\n"), std::string::npos);
    EXPECT_EQ(unpaired, 1);
    EXPECT_EQ(largest, DBL_MAX);   // nothing of the first cluster was free to measure
    EXPECT_EQ(b->onCount, 1);
    EXPECT_EQ(b->onFlag[13], 1);
    EXPECT_EQ(a->onCount, 0);
}

TEST_F(ComparisonTest, DistantExtraParticleFirstReportsItsNearestDistance)
{
    const Positions ico = icosahedron13();
    auto a = makeCluster("a.txt", ico);
    Positions more{{10, 0, 0}};
    more.insert(more.end(), ico.begin(), ico.end());
    auto b = makeCluster("b.txt", more);
    compare(*a, *b);
    double nearest = DBL_MAX;
    for (const Point3& p : ico) nearest = std::min(nearest, std::sqrt(squaredDistance({10, 0, 0}, p)));
    EXPECT_EQ(unpaired, 1);
    EXPECT_EQ(largest, nearest);
    EXPECT_EQ(b->onFlag[0], 1);
    EXPECT_EQ(b->onCount, 1);
}

// Pairing is greedy: the first free particle within the tolerance, not the nearest, so
// a later particle can be left without a partner. A distance equal to the tolerance
// does not pair.
TEST_F(ComparisonTest, GreedyPairingAndStrictTolerance)
{
    auto a = makeCluster("a.txt", {{0, 0, 0}, {0.2, 0, 0}});
    auto b = makeCluster("b.txt", {{0.15, 0, 0}, {-0.25, 0, 0}});
    compare(*a, *b);
    // b0 takes a0 (first within 0.33, though a1 is nearer); b1 is 0.45 from a1.
    EXPECT_EQ(unpaired, 2);
    EXPECT_EQ(a->onFlag[0], 0);
    EXPECT_EQ(a->onFlag[1], 1);
    EXPECT_EQ(b->onFlag[1], 1);
    EXPECT_NEAR(largest, 0.45, 1e-15);

    auto c = makeCluster("c.txt", {{0, 0, 0}});
    auto d = makeCluster("d.txt", {{0.5, 0, 0}});
    compare(*c, *d, 0.5);
    EXPECT_EQ(unpaired, 2);
    EXPECT_EQ(largest, 0.5);
}
